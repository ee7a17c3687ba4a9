/* The full-screen picture over several monitors on Windows: one
 * borderless topmost window over the virtual screen. Only platform/win32
 * includes this header.
 */
#ifndef LUMIDAISY_WIN32_SPAN_H
#define LUMIDAISY_WIN32_SPAN_H

#include "platform/winapi.h"

#include <stdint.h>

/* span_monitors_open: where the full-screen mode would show the picture on
 * one of several monitors only (Windows), covers the whole virtual screen
 * with one borderless topmost window instead, changing no display mode, and
 * moves the n monitors (as get_monitor_rects gave them) into that window's
 * coordinates; *w, *h get its size. 0 when open; -1, nothing changed, when
 * the full-screen mode serves: fewer than two monitors, or a platform whose
 * full-screen mode covers every monitor (X11). Call after the library's
 * start, instead of setting a graphics mode, with span_monitors_message
 * in the hook before the library's window procedure. */
int span_monitors_open(RECT *monitors, int n, int *w, int *h);

/* span_monitors_message: what the window's messages tell the spanning
 * window, for the hook that runs before the library's window procedure
 * (win_set_msg_pre_proc's): 0 with *result when the message is answered
 * here, 1 when it goes on. Every message goes on while the window is not
 * open. */
int span_monitors_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int *result);

/* span_monitors_show: the whole of bmp (8-bit) at (0, 0), each index shown
 * as the colour xrgb (256 XRGB8888 pixels) gives it. */
void span_monitors_show(BITMAP *bmp, const uint32_t *xrgb);

/* span_monitors_cycle: the picture last shown, through changed colours. */
void span_monitors_cycle(const uint32_t *xrgb);

/* span_monitors_pointer_moved: -1 when the window is not open; else 1 once
 * the system's pointer has left the place where it was when the window
 * first heard from the mouse, 0 before. (Without a graphics mode the
 * library's mouse position is built from relative motion and can jump by
 * itself.) */
int span_monitors_pointer_moved(void);

/* span_monitors_changed: whether the display's layout has changed (a
 * monitor added, removed or moved) since span_monitors_open. */
bool span_monitors_changed(void);

/* span_monitors_close: hides the window and frees the picture. */
void span_monitors_close(void);

#endif
