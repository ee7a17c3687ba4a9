/* preview_paint W H [--high-heap]:
 *  Runs the preview's window procedure on a window of this program's own,
 *  as the preview mode sets it up (library without hardware, GDI colour
 *  layout, the scene in buffer at W x H), and reads the window back:
 *  every pixel must be buffer's index shown through p as it stood at that
 *  paint; the timer must advance p between two paints; destroying the
 *  window must end the message loop with 0. With --high-heap the address
 *  space below 4 GB is reserved first and buffer must lie above it.
 *  Prints one line per check; exit code 0 when all hold, 1 otherwise.
 */
#include "platform/system.h"
#include "app/modes.h"
#include "app/preview.h"
#include "scene/scene.h"
#include "settings/config.h"
#include "tests/win/high_heap.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures;

static void check(bool ok, const char *what)
{
   printf("%s: %s\n", ok ? "ok" : "FAILED", what);
   fflush(stdout);
   if (!ok)
      failures++;
}

/* shown:
 *  The 0xRRGGBB that palette entry c shows as through the GDI: each raw
 *  byte read as signed and clamped to 0..63, then scaled as the library
 *  scales for the GDI.
 */
static unsigned shown(const RGB &c)
{
   const unsigned char raw[3] = { c.r, c.g, c.b };
   unsigned rgb = 0;
   for (int k = 0; k < 3; k++) {
      int v = (signed char)raw[k];
      v = v < 0 ? 0 : v > 63 ? 63 : v;
      rgb = rgb << 8 | (unsigned)_rgb_scale_6[v];
   }
   return rgb;
}

/* mismatches:
 *  Paints the window now and counts the pixels that are not buffer's
 *  index through the current p.
 */
static long mismatches(HWND window, int w, int h)
{
   InvalidateRect(window, NULL, FALSE);
   UpdateWindow(window);

   BITMAPINFO bi = {};
   bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
   bi.bmiHeader.biWidth = w;
   bi.bmiHeader.biHeight = -h;
   bi.bmiHeader.biPlanes = 1;
   bi.bmiHeader.biBitCount = 32;
   bi.bmiHeader.biCompression = BI_RGB;
   void *bits = NULL;
   HDC wdc = GetDC(window);
   HDC mdc = CreateCompatibleDC(wdc);
   HBITMAP dib = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
   HGDIOBJ old = SelectObject(mdc, dib);
   BitBlt(mdc, 0, 0, w, h, wdc, 0, 0, SRCCOPY);
   GdiFlush();

   long bad = 0;
   const unsigned *px = (const unsigned *)bits;
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         if ((px[y * w + x] & 0xFFFFFF) != shown(p[buffer->line[y][x]]))
            bad++;

   SelectObject(mdc, old);
   DeleteObject(dib);
   DeleteDC(mdc);
   ReleaseDC(window, wdc);
   return bad;
}

/* pump_for:
 *  Serves the window's messages (the timer's ticks) for ms milliseconds.
 */
static void pump_for(DWORD ms)
{
   DWORD end = GetTickCount() + ms;
   MSG msg;

   while ((LONG)(end - GetTickCount()) > 0) {
      if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
         DispatchMessageA(&msg);
      else
         MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
   }
}

int main(int argc, char **argv)
{
   if (argc < 3)
      return 2;
   int w = atoi(argv[1]), h = atoi(argv[2]);
   bool high = argc > 3 && strcmp(argv[3], "--high-heap") == 0;
   char line[128];

   if (high)
      check(reserve_low_memory() == 0, "the heap lies above 4 GB");

   install_allegro(SYSTEM_NONE, &errno, atexit);
   check(install_timer_without_hardware() == 0, "timer installed without hardware");
   set_palette(default_palette);
   set_gdi_color_format();
   buffer = create_bitmap(w, h);
   check(buffer != NULL, "buffer made");
   if (!buffer)
      return 1;
   if (high)
      check(above_4gb(buffer->line[0]), "buffer's rows lie above 4 GB");
   read_config();
   ss_init();

   WNDCLASSA wc = {};
   wc.style = CS_HREDRAW | CS_VREDRAW;
   wc.lpfnWndProc = preview_wnd_proc;
   wc.hInstance = GetModuleHandleA(NULL);
   wc.lpszClassName = "sspreview_paint";
   RegisterClassA(&wc);
   HWND window = CreateWindowExA(WS_EX_TOPMOST, "sspreview_paint", NULL, WS_POPUP, 0, 0, w, h,
                                 NULL, NULL, wc.hInstance, NULL);
   check(window != NULL, "window made");
   if (!window)
      return 1;
   ShowWindow(window, SW_SHOW);
   UpdateWindow(window);

   PALETTE first;
   memcpy(first, p, sizeof(first));
   long bad = mismatches(window, w, h);
   snprintf(line, sizeof(line), "first paint shows buffer through p (%ld pixels differ)", bad);
   check(bad == 0, line);

   int rotated = 0;
   for (int waited = 0; !rotated && waited < 60000; waited += 20) {
      pump_for(20);
      rotated = memcmp(first, p, sizeof(first)) != 0;
   }
   check(rotated, "the timer rotated p");
   bad = mismatches(window, w, h);
   snprintf(line, sizeof(line), "a later paint shows buffer through the rotated p (%ld pixels differ)", bad);
   check(bad == 0, line);

   DestroyWindow(window);
   MSG msg;
   int got = -1;
   for (int n = 0; n < 1000 && (got = GetMessageA(&msg, NULL, 0, 0)) > 0; n++)
      DispatchMessageA(&msg);
   check(got == 0 && msg.wParam == 0, "destroying the window ends the loop with 0");

   destroy_bitmap(buffer);
   buffer = NULL;
   return failures ? 1 : 0;
}
