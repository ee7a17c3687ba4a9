/* The full-screen picture over several monitors on X11: the library's
 * full-screen window is the size of the X screen, which every monitor
 * shows a part of, so the full-screen mode itself covers them all and no
 * window of its own is needed.
 */
#include "platform/winapi.h"

int span_monitors_open(RECT *, int, int *, int *)
{
   return -1;
}

void span_monitors_show(BITMAP *, const RGB *)
{
}

void span_monitors_cycle(const RGB *)
{
}

int span_monitors_pointer_moved(void)
{
   return -1;
}

int span_monitors_changed(void)
{
   return 0;
}

void span_monitors_close(void)
{
}
