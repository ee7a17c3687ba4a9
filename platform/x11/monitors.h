/* The monitors that show the X screen. */
#ifndef LUMIDAISY_X11_MONITORS_H
#define LUMIDAISY_X11_MONITORS_H

#include "platform/x11/window.h"

/* get_monitor_rects:
 *  Fills out (up to max entries) with the monitors' rectangles in screen
 *  pixels (right and bottom exclusive) and returns how many there are (at
 *  most max); 0 when there is no display or the server describes none.
 *  RandR 1.5 monitors are taken when they account for every Xinerama head,
 *  the Xinerama heads otherwise. Some servers move the pointer when asked
 *  about their monitors: ask before the graphics mode is set.
 */
int get_monitor_rects(RECT *out, int max);

#endif
