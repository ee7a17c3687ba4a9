/* One full-screen cycling step without its waits: the rotation of p and
 * the upload through the library's X11 full-screen driver, which turns the
 * whole 8-bit screen into the display's true-colour pixels again. Measured
 * on a private Xvfb next to a plain 8-bit to 32-bit conversion of the same
 * frame through a 256-entry table, so the figures read as ratios.
 */
#include "scene/scene.h"
#include "settings/config.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>
#include <allegro.h>
#include <xalleg.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

xvfb_server server;
bool ready;

/* open_display:
 *  A 3840x2160 true-colour Xvfb and the library started on it, once.
 *  Smaller full-screen modes fit inside it.
 */
bool open_display(void)
{
   static int state = 0;   /* 0 not tried, 1 ready, -1 failed */

   if (state == 0) {
      state = -1;
      if (xvfb_start(&server, 3840, 2160, 24)) {
         setenv("DISPLAY", server.display.c_str(), 1);
         if (allegro_init() == 0) {
            install_keyboard();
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

void BM_FullscreenStep(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1);

   if (!open_display()) {
      state.SkipWithError("no Xvfb or the library cannot start on it");
      return;
   }
   set_color_depth(8);
   if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, w, h, 0, 0) != 0) {
      state.SkipWithError("no 8-bit full-screen mode");
      return;
   }
   buffer = create_bitmap(w, h);
   fill_scene(buffer);
   upload_palette(p);
   blit(buffer, screen, 0, 0, 0, 0, w, h);

   for (auto _ : state) {
      PALETTE clamped;
      ss_rotate();
      clamp_palette(p, clamped);
      set_palette_range(clamped, 0, PAL_SIZE - 1, FALSE);
      XLOCK();
      XSync(_xwin.display, False);
      XUNLOCK();
   }
   state.SetItemsProcessed(state.iterations() * (int64_t)w * h);

   destroy_bitmap(buffer);
   buffer = NULL;
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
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
BENCHMARK(BM_FullscreenStep)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);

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
