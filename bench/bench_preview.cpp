/* Cost of painting the preview's picture into a window, next to a plain
 * copy and a plain palette translation of the same frame in memory.
 */
#include <benchmark/benchmark.h>

#include "platform/winapi.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"
#include "tests/support/xvfb.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// Window procedure for the "bench" class registered in main; it hands every message to the default
// handler, so the benchmark windows add no work of their own.
LRESULT plain_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   return DefWindowProcA(window, message, wparam, lparam);
}

// Fills each 8-bit pixel with (x*3 + y*5) cut to a byte, so the indices vary across the frame:
// x=100, y=10 gives 350, stored as 94.
BITMAP *make_picture(int w, int h)
{
   BITMAP *bmp = create_bitmap(w, h);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         bmp->line[y][x] = (unsigned char)(x * 3 + y * 5);
   return bmp;
}

// Moves every entry down one place and puts entry 0 at 255, so each paint gets a different
// palette; after 256 calls the palette is back where it started.
void rotate(PALETTE pal)
{
   RGB first = pal[0];
   memmove(&pal[0], &pal[1], 255 * sizeof(RGB));
   pal[255] = first;
}

/* Baseline: copying a frame of 32-bit pixels. */
void BM_copy_frame(benchmark::State &state)
{
   // Four bytes per 32-bit pixel: 1920x1080 gives 8294400 bytes.
   size_t bytes = (size_t)state.range(0) * state.range(1) * 4;
   std::vector<char> src(bytes, 1), dst(bytes);
   for (auto _ : state) {
      memcpy(dst.data(), src.data(), bytes);
      benchmark::ClobberMemory();
   }
}

/* Baseline: translating the 8-bit frame through a table into memory. */
void BM_translate_frame(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1);
   BITMAP *bmp = make_picture(w, h);
   std::vector<uint32_t> dst((size_t)w * h);
   uint32_t table[256];
   for (int i = 0; i < 256; i++)
      table[i] = (uint32_t)i * 0x010101u;
   for (auto _ : state) {
      for (int y = 0; y < h; y++) {
         const unsigned char *src = bmp->line[y];
         uint32_t *row = &dst[(size_t)y * w];
         for (int x = 0; x < w; x++)
            row[x] = table[src[x]];
      }
      benchmark::ClobberMemory();
   }
   destroy_bitmap(bmp);
}

/* One paint as the preview makes it: palette realised, whole picture drawn
 * and taken by the server. shared selects MIT-SHM or plain XPutImage. */
void paint_frames(benchmark::State &state, bool shared)
{
   int w = (int)state.range(0), h = (int)state.range(1);
   BITMAP *bmp = make_picture(w, h);
   HWND win = CreateWindowExA(0, "bench", "bench", WS_OVERLAPPED, 0, 0, w, h, 0, NULL, NULL,
                              NULL);
   if (!win || !bmp) {
      state.SkipWithError("no window");
      return;
   }
   ShowWindow(win, SW_SHOW);
   PAINTSTRUCT ps;
   HDC dc = BeginPaint(win, &ps);
   // Set once before the loop, so every paint in this run takes the chosen path.
   dc->shm_refused = !shared;
   PALETTE pal;
   // Components stay within 0..63: i=200 gives r=8, g=50, b=55.
   for (int i = 0; i < 256; i++) {
      pal[i].r = (unsigned char)(i % 64);
      pal[i].g = (unsigned char)(i / 4);
      pal[i].b = (unsigned char)(63 - i % 64);
   }
   for (auto _ : state) {
      rotate(pal);
      set_palette(pal);
      set_palette_to_hdc(dc, _current_palette);
      draw_to_hdc(dc, bmp, 0, 0);
      // Waits until the server has handled the drawing, so each iteration's time includes the
      // server taking the picture.
      XSync(x11_display(), False);
   }
   // A shared run whose DC never attached shared memory measured plain XPutImage instead, and the
   // label says so.
   if (shared && !dc->shm_attached)
      state.SetLabel("MIT-SHM not offered: plain XPutImage");
   EndPaint(win, &ps);
   DestroyWindow(win);
   MSG m;
   while (GetMessageA(&m, 0, 0, 0)) {   /* until the window's end is seen */
      DispatchMessageA(&m);
      if (m.message == WM_DESTROY && m.hwnd == win)
         break;
   }
   destroy_bitmap(bmp);
}

void BM_paint_shared(benchmark::State &state)
{
   paint_frames(state, true);
}

void BM_paint_plain(benchmark::State &state)
{
   paint_frames(state, false);
}

#define SIZES ->Args({ 256, 256 })->Args({ 1920, 1080 })->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_copy_frame) SIZES;
BENCHMARK(BM_translate_frame) SIZES;
BENCHMARK(BM_paint_shared) SIZES;
BENCHMARK(BM_paint_plain) SIZES;

}  /* namespace */

int main(int argc, char **argv)
{
   xvfb_server server;
   if (!xvfb_start(&server, 1920, 1080, 24)) {
      fprintf(stderr, "bench_preview: Xvfb did not start\n");
      return 1;
   }
   // Set before install_allegro, so that connections opened from DISPLAY afterwards go to the
   // private Xvfb.
   setenv("DISPLAY", server.display.c_str(), 1);
   install_allegro(SYSTEM_NONE, &errno, atexit);

   WNDCLASSA wc;
   memset(&wc, 0, sizeof(wc));
   wc.lpfnWndProc = plain_proc;
   wc.lpszClassName = "bench";
   // Must happen before the benchmarks run, because paint_frames creates its windows with this
   // class name.
   RegisterClassA(&wc);

   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   xvfb_stop(&server);
   return 0;
}
