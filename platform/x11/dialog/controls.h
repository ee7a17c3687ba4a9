/* The dialog's controls drawn and driven through Allegro's GUI. Each
 * DIALOG object's dp points at its dm_control; user input goes to the
 * dialog manager, which tells the dialog procedure.
 */
#ifndef LUMIDAISY_DIALOG_CONTROLS_H
#define LUMIDAISY_DIALOG_CONTROLS_H

#include <allegro.h>

#include "platform/x11/dialog/manager.h"

/* x11_ctl_set_colours:
 *  Picks the dialog's colours for the current graphics mode.
 */
void x11_ctl_set_colours(void);

/* x11_ctl_set_dialog:
 *  The Allegro dialog being run, so that a control can have the whole
 *  window redrawn (after the drop-down list closes).
 */
void x11_ctl_set_dialog(DIALOG *objects);

/* x11_ctl_proc_for:
 *  The GUI procedure drawing a control of the given kind; NULL for kinds
 *  this manager does not draw.
 */
int (*x11_ctl_proc_for(int kind))(int, DIALOG *, int);

/* x11_ctl_frame_proc:
 *  The window's background and its keyboard: Enter presses the default
 *  button, Esc cancels. Put it first, with the size of the window.
 */
int x11_ctl_frame_proc(int msg, DIALOG *d, int c);

/* x11_ctl_close_requested:
 *  Set by the window's close button; the window loop clears it.
 */
extern volatile int x11_ctl_close_requested;

/* x11_ctl_note_mouse:
 *  Mouse driver callback: remembers a button press and where it was, so
 *  that a click too quick for the GUI to see is not lost.
 */
void x11_ctl_note_mouse(int flags);

/* x11_ctl_take_click:
 *  Takes the oldest press not yet handled: true when there was one, its
 *  position in *x, *y when they are given. Every control's click handler
 *  takes the press it handles.
 */
bool x11_ctl_take_click(int *x, int *y);

/* x11_ctl_click_object:
 *  Sends MSG_CLICK to d for a press already taken with x11_ctl_take_click.
 */
void x11_ctl_click_object(DIALOG *d);

/* x11_ctl_draw_bitmap:
 *  Draws a compiled-in picture at (x, y) of dst in its own colours.
 */
void x11_ctl_draw_bitmap(BITMAP *dst, HBITMAP picture, int x, int y);

#endif
