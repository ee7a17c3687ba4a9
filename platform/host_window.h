/* Drawing into a window that a screen-saver host hands over (or into one
 * top-level window of our own): its size, its end, and the picture shown
 * through a palette in the window's own visual.
 */
#ifndef LUMIDAISY_HOST_WINDOW_H
#define LUMIDAISY_HOST_WINDOW_H

#include <allegro.h>

/* State bits of host_window_events. */
#define HOST_GONE     1   /* the window was destroyed or closed, or the display lost */
#define HOST_RESIZED  2   /* its size differs from what host_window_size last gave */
#define HOST_EXPOSED  4   /* part of it needs the picture again */

/* host_window_attach:
 *  Takes window id (0: the root window of the default screen) of the
 *  display as the drawing target, watching its size and its end; creates,
 *  maps and grabs nothing. 0 on success, -1 without a display, -2 when id
 *  names no window.
 */
int host_window_attach(unsigned long id);

/* host_window_create:
 *  Makes a resizable top-level window of our own, w x h, titled title, and
 *  takes it as the target; its close button counts as its end. 0 on
 *  success, -1 without a display.
 */
int host_window_create(int w, int h, const char *title);

/* host_window_root:
 *  The root window of the default screen; 0 without a display.
 */
unsigned long host_window_root(void);

/* host_window_size:
 *  The target's current size in pixels; clears HOST_RESIZED.
 */
void host_window_size(int *w, int *h);

/* host_window_events:
 *  Takes the events that have arrived and, when none of the state bits and
 *  no quit signal is pending, waits for one up to wait_ms milliseconds
 *  (0: no wait). Returns the state bits; HOST_EXPOSED is cleared by being
 *  returned, HOST_GONE stays.
 */
int host_window_events(int wait_ms);

/* host_window_show:
 *  Puts the whole of bmp (8-bit) at (0, 0) of the target through the
 *  library's current palette. On a writable colormap (an 8-bit PseudoColor
 *  window) the picture's indices go up once as colour cells and the
 *  palette is stored into the cells.
 */
void host_window_show(BITMAP *bmp);

/* host_window_cycle:
 *  Shows bmp through a changed current palette: on a colormap only the
 *  cells are stored, otherwise the picture is put again.
 */
void host_window_cycle(BITMAP *bmp);

/* host_window_close:
 *  Releases the drawing state, and destroys our own window if we made one.
 */
void host_window_close(void);

#endif
