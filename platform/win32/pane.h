/* The preview on Windows: a window of class "sspreview", a child of the
 * host's pane covering its client area, or a top-level window of our own,
 * showing the picture through an 8-bit DIB section. Only platform/win32
 * includes this header.
 */
#ifndef LUMIDAISY_WIN32_PANE_H
#define LUMIDAISY_WIN32_PANE_H

#include "platform/winapi.h"

#include <stdint.h>

/* pane_open: with parent, a child of parent at (0, 0) of its client size;
 * without, a top-level window titled title whose client area is w x h,
 * which the user can close. Shown at once, on this thread, which serves
 * its messages in pane_events. 0 when open; -1 with one line in why when
 * parent names no window, its client area is empty, or the window cannot
 * be made. */
int pane_open(HWND parent, const char *title, int w, int h, char *why, int why_size);

/* pane_size: the window's client size now (0 x 0 once it is gone). */
void pane_size(int *w, int *h);

/* pane_events: serves the window's messages, waiting up to wait_ms for
 * one while nothing is to be told and no quit signal is pending; whether
 * the window is gone (its parent destroyed, or closed). A pane that
 * changed size is followed first. */
bool pane_events(int wait_ms);

/* pane_show: the whole of bmp (8-bit) in the window, each index shown as
 * xrgb (256 XRGB8888 colours) gives it. */
void pane_show(BITMAP *bmp, const uint32_t *xrgb);

/* pane_cycle: the picture last shown, through changed colours. */
void pane_cycle(const uint32_t *xrgb);

/* pane_close: destroys the window where it is still there, frees the
 * picture. */
void pane_close(void);

#endif
