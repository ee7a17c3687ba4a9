/* The keyboard and the pointer for the full-screen window: both taken, or
 * neither. Only platform/ includes this header.
 */
#ifndef LUMIDAISY_X11_GRAB_H
#define LUMIDAISY_X11_GRAB_H

#include <X11/Xlib.h>

/* How long the full-screen saver waits for another program to let go of
 * the keyboard or the pointer (an open menu, a game) before it gives up,
 * in milliseconds. */
#define GRAB_WAIT_MS 5000

/* What x11_grab_input could not have, as bits. */
#define GRAB_KEYBOARD 1
#define GRAB_POINTER  2
#define GRAB_FAILED   4   /* a quit signal came, or the connection broke */

/* x11_grab_input:
 *  Grabs the keyboard and the pointer on the root window, every key, button
 *  press and motion reported to this client alone and cursor shown over the
 *  whole screen. While another program holds either, tries again every few
 *  milliseconds for up to wait_ms, holding neither between tries (the
 *  desktop keeps both meanwhile). 0 once both are held; otherwise, with
 *  neither held, GRAB_FAILED, or the GRAB_KEYBOARD and GRAB_POINTER bits
 *  of what another program still held at the last try.
 */
int x11_grab_input(Display *display, Cursor cursor, int wait_ms);

/* x11_release_input:
 *  Gives the keyboard and the pointer back.
 */
void x11_release_input(Display *display);

#endif
