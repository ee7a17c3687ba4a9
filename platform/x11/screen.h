/* Following the X screen's size and its monitors while the full-screen
 * window covers it. Only platform/ includes this header.
 */
#ifndef LUMIDAISY_X11_SCREEN_H
#define LUMIDAISY_X11_SCREEN_H

#include "platform/winapi.h"

#include <X11/Xlib.h>

/* x11_watch_screen:
 *  With on, asks RandR (where the server has it) for the events that tell
 *  the screen's size, its CRTCs or its outputs changed; without, for none
 *  any more. The root window's own ConfigureNotify needs
 *  StructureNotifyMask, which the caller selects.
 */
void x11_watch_screen(Display *display, int on);

/* x11_screen_event:
 *  Whether ev says the screen's size or its monitors may have
 *  changed (a RandR event, or the root window's ConfigureNotify); keeps
 *  Xlib's own idea of the screen's size current.
 */
bool x11_screen_event(Display *display, XEvent *ev);

/* x11_screen_relayout:
 *  The screen's size in pixels as the server has it now into *w, *h, and
 *  its monitors (get_monitor_rects) into monitors (up to max) and *count.
 *  Whether any of them differs from what they held: false with all left
 *  alone when nothing changed or the server cannot be asked.
 */
bool x11_screen_relayout(Display *display, int *w, int *h, RECT *monitors, int *count,
                         int max);

#endif
