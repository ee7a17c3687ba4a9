/* The preview's window on Windows: the class "sspreview", whose procedure
 * paints the DIB section that holds the picture, ends with its window,
 * and never erases (the picture covers it whole).
 */
#include "platform/signals.h"
#include "platform/win32/dib.h"
#include "platform/win32/pane.h"

#include <stdio.h>
#include <string.h>

#define PANE_CLASS   "sspreview"
#define QUIT_POLL_MS 50    /* a quit signal is looked for this often while waiting */

static HWND pane_window;    /* our window; NULL once gone */
static HWND pane_parent;    /* the host's pane, NULL: none */
static dib8 pane_dib;       /* the picture as shown */
static int pane_gone;       /* the window was destroyed */

/* pane_proc:
 *  The window procedure of "sspreview": a paint puts the picture; the
 *  window's end (its parent destroyed, or closed) is noted.
 */
static LRESULT CALLBACK pane_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   PAINTSTRUCT ps;

   switch (message) {
      case WM_PAINT:
         dib8_put(&pane_dib, BeginPaint(window, &ps));
         EndPaint(window, &ps);
         return 0;
      case WM_ERASEBKGND:
         return 1;
      case WM_DESTROY:
         if (window == pane_window) {
            pane_gone = 1;
            pane_window = NULL;
         }
         return 0;
      default:
         return DefWindowProcA(window, message, wparam, lparam);
   }
}

/* register_class:
 *  The class "sspreview", once: redrawn whole on any size change, no
 *  background, the arrow cursor.
 */
static int register_class(HINSTANCE instance)
{
   WNDCLASSA wc;

   memset(&wc, 0, sizeof(wc));
   wc.style = CS_HREDRAW | CS_VREDRAW;
   wc.lpfnWndProc = pane_proc;
   wc.hInstance = instance;
   wc.hIcon = LoadIconA(NULL, IDI_APPLICATION);
   wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
   wc.lpszClassName = PANE_CLASS;
   return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

int pane_open(HWND parent, const char *title, int w, int h, char *why, int why_size)
{
   HINSTANCE instance = GetModuleHandleA(NULL);
   RECT client;

   pane_gone = 0;
   pane_parent = parent;
   if (parent) {
      if (!IsWindow(parent) || !GetClientRect(parent, &client)) {
         snprintf(why, (size_t)why_size, "there is no window %lu", (unsigned long)(uintptr_t)parent);
         return -1;
      }
      w = (int)client.right;
      h = (int)client.bottom;
   }
   if (w <= 0 || h <= 0) {
      snprintf(why, (size_t)why_size, "window %lu has no size", (unsigned long)(uintptr_t)parent);
      return -1;
   }
   if (!register_class(instance)) {
      snprintf(why, (size_t)why_size, "cannot make the preview's window");
      return -1;
   }
   if (parent) {
      pane_window = CreateWindowExA(0, PANE_CLASS, NULL, WS_CHILD, 0, 0, w, h, parent, NULL,
                                    instance, NULL);
   }
   else {
      DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
      RECT outer = { 0, 0, w, h };
      AdjustWindowRect(&outer, style, FALSE);
      pane_window = CreateWindowExA(0, PANE_CLASS, title, style, 0, 0,
                                    outer.right - outer.left, outer.bottom - outer.top, NULL,
                                    NULL, instance, NULL);
   }
   if (!pane_window) {
      snprintf(why, (size_t)why_size, "cannot make the preview's window");
      return -1;
   }
   ShowWindow(pane_window, SW_SHOW);
   UpdateWindow(pane_window);
   return 0;
}

void pane_size(int *w, int *h)
{
   RECT client;

   *w = *h = 0;
   if (pane_window && GetClientRect(pane_window, &client)) {
      *w = (int)client.right;
      *h = (int)client.bottom;
   }
}

/* serve:
 *  Every message waiting for this thread; the child then follows its
 *  pane's size.
 */
static void serve(void)
{
   MSG msg;
   RECT pane, ours;

   while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
   }
   if (pane_window && !IsWindow(pane_window)) {
      pane_gone = 1;
      pane_window = NULL;
   }
   if (pane_window && pane_parent && GetClientRect(pane_parent, &pane) &&
       GetClientRect(pane_window, &ours) &&
       (pane.right != ours.right || pane.bottom != ours.bottom))
      MoveWindow(pane_window, 0, 0, (int)pane.right, (int)pane.bottom, TRUE);
}

bool pane_events(int wait_ms)
{
   DWORD start = GetTickCount();

   serve();
   while (!pane_gone && !quit_requested() && (int)(GetTickCount() - start) < wait_ms) {
      int left = wait_ms - (int)(GetTickCount() - start);
      MsgWaitForMultipleObjects(0, NULL, FALSE, (DWORD)(left < QUIT_POLL_MS ? left : QUIT_POLL_MS),
                                QS_ALLINPUT);
      serve();
   }
   return pane_gone != 0;
}

/* put:
 *  The picture onto the window now.
 */
static void put(void)
{
   if (!pane_window)
      return;
   HDC dc = GetDC(pane_window);
   if (!dc)
      return;
   dib8_put(&pane_dib, dc);
   ReleaseDC(pane_window, dc);
}

void pane_show(BITMAP *bmp, const uint32_t *xrgb)
{
   if (!pane_dib.dc || pane_dib.w != bmp->w || pane_dib.h != bmp->h)
      if (dib8_make(&pane_dib, bmp->w, bmp->h) != 0)
         return;
   dib8_picture(&pane_dib, bmp);
   dib8_colours(&pane_dib, xrgb);
   put();
}

void pane_cycle(const uint32_t *xrgb)
{
   dib8_colours(&pane_dib, xrgb);
   put();
}

void pane_close(void)
{
   if (pane_window) {
      HWND w = pane_window;
      pane_window = NULL;
      DestroyWindow(w);
   }
   dib8_free(&pane_dib);
   pane_parent = NULL;
}
