/* Preview mode: the scene at the size of the host's pane, cycled by a
 * window timer and painted into a child window of the pane.
 */
#include "app/modes.h"
#include "app/preview.h"
#include "platform/system.h"
#include "platform/signals.h"
#include "platform/winapi.h"
#include "scene/cancel.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <chrono>
#include <errno.h>
#include <stdlib.h>

#define PREVIEW_CLASS   "sspreview"
#define PREVIEW_TITLE   "Lumidaisy Screen Saver"
#define PREVIEW_TIMER   1
#define PREVIEW_PERIOD  15
#define PREVIEW_DEFAULT_SIZE 256
#define PREVIEW_PANE_CHECK_MS 100

static HWND preview_parent;
static std::chrono::steady_clock::time_point pane_checked;
static int preview_owed;          /* hundredths of a step owed, 0..99 */
static PALETTE preview_blended;   /* with smooth: the colours between two steps */

/* preview_stop_check:
 *  The scene stops building on a quit signal, or when the host's pane is
 *  gone (looked at every PREVIEW_PANE_CHECK_MS).
 */
static int preview_stop_check(void)
{
   RECT client;

   if (quit_requested())
      return -1;
   if (!preview_parent)
      return 0;
   auto now = std::chrono::steady_clock::now();
   if (now - pane_checked < std::chrono::milliseconds(PREVIEW_PANE_CHECK_MS))
      return 0;
   pane_checked = now;
   return !GetClientRect(preview_parent, &client);
}

/* display_went_away:
 *  Once the preview's window (or the pane, while building) went: whether
 *  the display itself went away, which ends the preview with 1, rather
 *  than the host taking the window (0). A display shutting down may
 *  destroy the windows before it closes the connection, so the desktop
 *  window is asked for (a round trip), which waits for one or the other.
 */
static bool display_went_away(void)
{
   RECT desktop;

   return !GetClientRect(GetDesktopWindow(), &desktop);
}

/* preview_palette:
 *  What the pane shows: p, or with smooth the blend the way into the next
 *  step that the owed hundredths give.
 */
static const RGB *preview_palette(void)
{
   if (!smooth)
      return p;
   blend_step(p, preview_owed * BLEND_ONE / 100, preview_blended);
   return preview_blended;
}

/* preview_step:
 *  One tick of the preview: speed hundredths of a cycling step, so that at
 *  speed 100 p rotates once a tick, at 25 every fourth and at 400 four
 *  times; the palette shown is uploaded, then the tick rests 16 ms (no
 *  retrace wait: the pane has none).
 */
static void preview_step(void)
{
   for (preview_owed += speed; preview_owed >= 100; preview_owed -= 100)
      ss_rotate();
   upload_palette(preview_palette());
   rest(16);
}

LRESULT preview_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   PAINTSTRUCT ps;
   HDC dc;

   switch (message) {
      case WM_CREATE:
         SetTimer(window, PREVIEW_TIMER, PREVIEW_PERIOD, NULL);
         return 0;

      case WM_TIMER:
         preview_step();
         InvalidateRect(window, NULL, FALSE);
         return 0;

      case WM_PAINT:
         dc = BeginPaint(window, &ps);
         upload_palette(preview_palette());
         set_palette_to_hdc(dc, _current_palette);
         draw_to_hdc(dc, buffer, 0, 0);
         EndPaint(window, &ps);
         return 0;

      case WM_DESTROY:
         KillTimer(window, PREVIEW_TIMER);
         PostQuitMessage(0);
         return 0;

      default:
         return DefWindowProcA(window, message, wparam, lparam);
   }
}

/* register_preview_class:
 *  The class "sspreview": redrawn whole on any size change, no background.
 */
static void register_preview_class(HINSTANCE instance)
{
   WNDCLASSA wc;

   wc.style = CS_HREDRAW | CS_VREDRAW;
   wc.lpfnWndProc = preview_wnd_proc;
   wc.cbClsExtra = 0;
   wc.cbWndExtra = 0;
   wc.hInstance = instance;
   wc.hIcon = LoadIconA(NULL, IDI_APPLICATION);
   wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
   wc.hbrBackground = NULL;
   wc.lpszMenuName = NULL;
   wc.lpszClassName = PREVIEW_CLASS;
   RegisterClassA(&wc);
}

int do_preview(HINSTANCE instance, HINSTANCE previous, HWND parent)
{
   int width = PREVIEW_DEFAULT_SIZE, height = PREVIEW_DEFAULT_SIZE;
   RECT client;
   MSG message;
   HWND window;

   if (!previous)
      register_preview_class(instance);

   if (parent) {
      if (!GetClientRect(parent, &client))
         return 1;
      width = (int)client.right;
      height = (int)client.bottom;
   }
   else if (!GetDesktopWindow()) {
      return 1;
   }
   if (width <= 0 || height <= 0)
      return 1;

   hold_quit_signals();
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   install_timer_without_hardware();
   install_quit_signals();
   set_palette(default_palette);
   set_gdi_color_format();

   buffer = create_bitmap(width, height);
   if (!buffer)
      return 1;

   seed_from_clock();
   read_config();
   preview_parent = parent;
   pane_checked = std::chrono::steady_clock::now();
   ss_set_cancel(preview_stop_check);
   int stopped = ss_init();
   ss_set_cancel(NULL);
   if (stopped) {
      destroy_bitmap(buffer);
      buffer = NULL;
      return (!quit_requested() && display_went_away()) ? 1 : 0;
   }
   preview_owed = 0;
   preview_step();

   if (parent)
      window = CreateWindowExA(0, PREVIEW_CLASS, NULL, WS_CHILD, 0, 0, width, height,
                               parent, NULL, instance, NULL);
   else
      window = CreateWindowExA(0, PREVIEW_CLASS, PREVIEW_TITLE,
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, width, height,
                               0, NULL, instance, NULL);
   if (!window) {
      destroy_bitmap(buffer);
      buffer = NULL;
      return 1;
   }

   ShowWindow(window, SW_SHOW);
   UpdateWindow(window);

   /* The timer wakes the loop every period, so a signal is seen promptly. */
   while (!quit_requested() && GetMessageA(&message, 0, 0, 0)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
   }
   if (quit_requested()) {
      DestroyWindow(window);
      message.wParam = 0;
   }
   else if (display_went_away()) {
      message.wParam = 1;
   }

   destroy_bitmap(buffer);
   buffer = NULL;
   return (int)message.wParam;
}
