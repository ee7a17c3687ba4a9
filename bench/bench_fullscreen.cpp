/* One full-screen cycling step without its waits: the rotation of p, the
 * frame's colours made from it (/1: blended half-way to the next step, as
 * smooth makes them) and the X11 presenter showing the picture through
 * them, which turns the whole 8-bit picture into the display's true-colour
 * pixels and puts them on the screen. Measured on a private Xvfb next to a plain 8-bit to 32-bit
 * conversion of the same frame through a 256-entry table, so the figures
 * read as ratios. (The common conversion alone is bench_wayland's step.)
 */
#include "platform/convert.h"
#include "platform/present.h"
#include "scene/scene.h"
#include "settings/config.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>
#include <allegro.h>
#include <errno.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

xvfb_server server;
bool ready;

/* open_display:
 *  A 3840x2160 true-colour Xvfb and the library, once.
 */
bool open_display(void)
{
   static int state = 0;   /* 0 not tried, 1 ready, -1 failed */

   if (state == 0) {
      state = -1;
      if (xvfb_start(&server, 3840, 2160, 24)) {
         setenv("DISPLAY", server.display.c_str(), 1);
         if (install_allegro(SYSTEM_NONE, &errno, atexit) == 0) {
            state = 1;
            ready = true;
         }
      }
   }
   return state == 1;
}

/* fill_scene:
 *  A scene with every index in use, and the default gradient.
 */
void fill_scene(BITMAP *bmp)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         bmp->line[y][x] = (unsigned char)((x / 4 + y / 4) & 255);
   load_default_settings();
   build_palette();
}

/* x11_presenter:
 *  The program's X11 presenter, from its table.
 */
const presenter *x11_presenter(void)
{
   for (int i = 0; presenters[i]; i++)
      if (strcmp(presenters[i]->name, "x11") == 0)
         return presenters[i];
   return NULL;
}

/* frame_of:
 *  The frame's colours from p: whole, or blended half-way to the next
 *  step.
 */
void frame_of(int blended, frame_colours *out)
{
   if (!blended) {
      palette_to_xrgb(p, out->xrgb);
      clamp_palette(p, out->pal);
      return;
   }
   PALETTE next;
   next_step(p, next);
   palette_blend_xrgb(p, next, BLEND_ONE / 2, BLEND_ONE, out->xrgb);
   blend_step(p, BLEND_ONE / 2, out->pal);
}

/* BM_FullscreenStep:
 *  A w x h picture in the top left of the full-screen window, stepped.
 */
void BM_FullscreenStep(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1);
   const presenter *pr = x11_presenter();
   char why[256];

   if (!open_display() || !pr) {
      state.SkipWithError("no Xvfb or no X11 presenter");
      return;
   }
   present_target where = { PRESENT_FULL_SCREEN, 0, 0, 0, "bench" };
   if (pr->open(&where, why, (int)sizeof(why)) != 0) {
      state.SkipWithError(why);
      pr->close();
      return;
   }
   BITMAP *pic = create_bitmap_ex(8, w, h);
   frame_colours colours;
   fill_scene(pic);
   frame_of(0, &colours);
   pr->show(0, pic, &colours);

   for (auto _ : state) {
      ss_rotate();
      frame_of((int)state.range(2), &colours);
      pr->palette(&colours);
   }
   state.SetItemsProcessed(state.iterations() * (int64_t)w * h);

   pr->close();
   destroy_bitmap(pic);
}

/* The baseline: the same frame turned into 32-bit pixels through the same
 * palette, in memory. */
void BM_Convert8To32(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1);
   std::vector<uint8_t> frame((size_t)w * h);
   std::vector<uint32_t> out((size_t)w * h);
   uint32_t table[256];

   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         frame[(size_t)y * w + x] = (uint8_t)((x / 4 + y / 4) & 255);

   for (auto _ : state) {
      PALETTE clamped;
      ss_rotate();
      clamp_palette(p, clamped);
      for (int i = 0; i < 256; i++) {
         int r = clamped[i].r, g = clamped[i].g, b = clamped[i].b;
         table[i] = (uint32_t)((r << 2 | r >> 4) << 16 | (g << 2 | g >> 4) << 8 | (b << 2 | b >> 4));
      }
      for (size_t i = 0; i < frame.size(); i++)
         out[i] = table[frame[i]];
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * (int64_t)w * h);
}

BENCHMARK(BM_Convert8To32)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullscreenStep)->Args({ 1920, 1080, 0 })->Args({ 1920, 1080, 1 })
   ->Args({ 3840, 2160, 0 })->Args({ 3840, 2160, 1 })->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   if (ready)
      allegro_exit();
   xvfb_stop(&server);
   return 0;
}
