/* X11 details of the dialog's window, reached through the library's own
 * X11 state.
 */
#include "platform/x11/dialog/x11.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

unsigned long _ld_x11_library_window(void)
{
   return (unsigned long)(_xwin.wm_window ? _xwin.wm_window : _xwin.window);
}

void _ld_x11_set_transient(unsigned long owner)
{
   if (!owner || !_xwin.display)
      return;
   XLOCK();
   XSetTransientForHint(_xwin.display, (Window)_ld_x11_library_window(), (Window)owner);
   XFlush(_xwin.display);
   XUNLOCK();
}
