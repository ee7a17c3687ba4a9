/* The full-screen picture over several monitors: no mode change, the
 * library's window made one borderless topmost window over the whole
 * virtual screen, and the picture put on it through an 8-bit DIB section
 * whose colour table is the palette.
 */
#include "platform/convert.h"
#include "platform/win32/dib.h"
#include "platform/win32/span.h"

static HWND volatile span_window;   /* read by the window's own thread too */
static dib8 span_dib;                /* the picture */
static volatile LONG span_display_changed;
static POINT span_reference;             /* the pointer when first heard of */
static volatile LONG span_reference_set;

/* span_monitors_message:
 *  Runs before the library's window procedure: notes a change of the
 *  display's layout, and where the pointer was when the window first
 *  heard from the mouse (the system sends a message once the window lies
 *  under the pointer), and keeps the window from being cleared between
 *  steps.
 */
int span_monitors_message(HWND, UINT message, WPARAM, LPARAM, int *result)
{
   if (!span_window)
      return 1;
   switch (message) {
      case WM_DISPLAYCHANGE:
         InterlockedExchange(&span_display_changed, 1);
         return 1;
      case WM_SETCURSOR:
      case WM_MOUSEMOVE:
         if (!span_reference_set && GetCursorPos(&span_reference))
            InterlockedExchange(&span_reference_set, 1);
         return 1;
      case WM_ERASEBKGND:
         *result = 1;
         return 0;
      default:
         return 1;
   }
}

int span_monitors_open(RECT *monitors, int n, int *w, int *h)
{
   HWND window = win_get_window();

   if (n < 2 || !window)
      return -1;

   int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
   int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
   if (vw <= 0 || vh <= 0 || dib8_make(&span_dib, vw, vh) != 0)
      return -1;

   InterlockedExchange(&span_display_changed, 0);
   InterlockedExchange(&span_reference_set, 0);
   span_window = window;
   SetWindowLongPtrA(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
   SetWindowLongPtrA(window, GWL_EXSTYLE, WS_EX_TOPMOST);
   SetWindowPos(window, HWND_TOPMOST, x, y, vw, vh, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
   SetForegroundWindow(window);

   for (int i = 0; i < n; i++) {
      monitors[i].left -= x;
      monitors[i].right -= x;
      monitors[i].top -= y;
      monitors[i].bottom -= y;
   }
   *w = vw;
   *h = vh;
   return 0;
}

/* put_on_window:
 *  The whole DIB onto the window, and on the screen at once. The window
 *  belongs to the library's own thread, and drawing into it from this one
 *  may wait in the window's surface until that thread next goes through
 *  its message loop (Wine shows it only then): nothing wakes that thread
 *  while the scene is built and no input comes, so a null message does,
 *  and the picture (the waiting text first of all) shows now.
 */
static void put_on_window(void)
{
   HDC dc = GetDC(span_window);

   if (!dc)
      return;
   dib8_put(&span_dib, dc);
   ReleaseDC(span_window, dc);
   PostMessageA(span_window, WM_NULL, 0, 0);
}

void span_monitors_show(BITMAP *bmp, const uint32_t *xrgb)
{
   if (!span_dib.bits)
      return;
   dib8_picture(&span_dib, bmp);
   dib8_colours(&span_dib, xrgb);
   put_on_window();
}

void span_monitors_cycle(const uint32_t *xrgb)
{
   if (!span_dib.bits)
      return;
   dib8_colours(&span_dib, xrgb);
   put_on_window();
}

int span_monitors_pointer_moved(void)
{
   POINT at;

   if (!span_window)
      return -1;
   if (!span_reference_set || !GetCursorPos(&at))
      return 0;
   return (at.x != span_reference.x || at.y != span_reference.y) ? 1 : 0;
}

bool span_monitors_changed(void)
{
   return span_display_changed != 0;
}

void span_monitors_close(void)
{
   if (span_window) {
      ShowWindow(span_window, SW_HIDE);
      span_window = NULL;
   }
   dib8_free(&span_dib);
}
