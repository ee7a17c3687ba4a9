/* The program's entry and its three modes. */
#ifndef LUMIDAISY_MODES_H
#define LUMIDAISY_MODES_H

#include "platform/winapi.h"

/* parse_command_line:
 *  Splits a command line into its mode letter, lowered (bytes above 127 stay
 *  negative), and the parent window: the decimal handle after a blank or ':'
 *  that follows the letter, otherwise the active window.
 */
int parse_command_line(const char *cmdline, HWND *parent);

/* seed_from_clock:
 *  Seeds rand() from the clock and the process id, so that each run's noise
 *  differs, also between runs started in the same second.
 */
void seed_from_clock(void);

/* do_saver:
 *  Full-screen mode. -1 when another full-screen run holds the lock,
 *  1 when the graphics mode cannot be set, 0 after a normal run.
 */
int do_saver(void);

/* do_preview:
 *  The live preview in a child window of parent, at its client size, until
 *  the window is destroyed: 0. Without a parent (0), a 256 x 256 top-level
 *  window the user closes. 1 at once when parent names no window or there
 *  is no display, and 1 when the picture or the window cannot be made.
 */
int do_preview(HINSTANCE instance, HINSTANCE previous, HWND parent);

/* do_settings:
 *  The settings dialog; 1 OK, 2 Cancel, -1 when it cannot be shown.
 */
int do_settings(HINSTANCE instance, HWND parent);

#endif
