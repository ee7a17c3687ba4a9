/* Keeping the full-screen window above every other window: raised again
 * when something covers it, at most a few times a second, so that another
 * window that raises itself as well gets no endless fight. Only platform/
 * includes this header.
 */
#ifndef LUMIDAISY_X11_ON_TOP_H
#define LUMIDAISY_X11_ON_TOP_H

#include <X11/Xlib.h>

/* At most one raise in this many milliseconds. */
#define RAISE_GAP_MS 500

/* x11_on_top_start:
 *  Keeps window (a child of the root, just mapped on top) there from now
 *  on; its first raise may come at once. The caller selects
 *  VisibilityChangeMask on window and SubstructureNotifyMask on the root.
 */
void x11_on_top_start(Display *display, Window window);

/* x11_on_top_stop:
 *  Stops keeping a window on top.
 */
void x11_on_top_stop(void);

/* x11_on_top_event:
 *  Notes what ev says of the stacking: the window partly or fully
 *  obscured, or another child of the root mapped, moved or restacked.
 */
void x11_on_top_event(const XEvent *ev);

/* x11_on_top_keep:
 *  Raises the window when a viewable window that shows something lies
 *  over it (within the w x h pixels it covers from the root's corner) and
 *  the last raise is RAISE_GAP_MS old; a raise not yet due stays pending.
 */
void x11_on_top_keep(int w, int h);

/* x11_on_top_wait:
 *  wait_ms (milliseconds), cut to the moment a pending raise is due.
 */
int x11_on_top_wait(int wait_ms);

#endif
