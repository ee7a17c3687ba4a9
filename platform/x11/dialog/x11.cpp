/* X11 details of the dialog's window, reached through the library's own
 * X11 state.
 */
#include "platform/x11/dialog/x11.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

unsigned long x11_library_window(void)
{
   // Prefers _xwin.wm_window when it is set, otherwise _xwin.window.
   return (unsigned long)(_xwin.wm_window ? _xwin.wm_window : _xwin.window);
}

void x11_set_transient(unsigned long owner)
{
   if (!owner || !_xwin.display)
      return;
   // The library's X lock is held for the calls; XFlush sends the hint at once.
   XLOCK();
   XSetTransientForHint(_xwin.display, (Window)x11_library_window(), (Window)owner);
   XFlush(_xwin.display);
   XUNLOCK();
}

static int window_error;

static int note_window_error(Display *, XErrorEvent *)
{
   window_error = 1;
   return 0;
}

bool x11_library_window_gone(void)
{
   XWindowAttributes attr;
   int ok;

   if (!_xwin.display || !_xwin.window)
      return true;
   XLOCK();
   // Flushes errors still pending to the old handler before note_window_error is installed.
   XSync(_xwin.display, False);
   window_error = 0;
   XErrorHandler old = XSetErrorHandler(note_window_error);
   ok = XGetWindowAttributes(_xwin.display, _xwin.window, &attr);
   if (ok && _xwin.wm_window)
      ok = XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attr);
   // Makes errors from the attribute queries arrive while note_window_error is still the handler.
   XSync(_xwin.display, False);
   XSetErrorHandler(old);
   XUNLOCK();
   // Gone when a query failed or an error was noted.
   return !ok || window_error;
}

void x11_ignore_errors(void)
{
   if (!_xwin.display)
      return;
   XLOCK();
   // The handler stays installed, so later errors only set window_error.
   XSetErrorHandler(note_window_error);
   XUNLOCK();
}
