/* The program's entry and its three modes. */
#ifndef LUMIDAISY_MODES_H
#define LUMIDAISY_MODES_H

#include "platform/winapi.h"

/* WinMain:
 *  Chooses the mode from the command line (the arguments after the program's
 *  name, joined by single blanks), runs it and returns its result.
 */
int WinMain(HINSTANCE instance, HINSTANCE previous, char *cmdline, int show);

/* parse_command_line:
 *  Splits a command line into its mode letter, lowered (bytes above 127 stay
 *  negative), and the parent window: the decimal handle after a blank or ':'
 *  that follows the letter, otherwise the active window.
 */
int parse_command_line(const char *cmdline, HWND *parent);

/* do_saver:
 *  Full-screen mode. -1 when another full-screen run holds the lock,
 *  1 when the graphics mode cannot be set, 0 after a normal run.
 */
int do_saver(void);

/* do_preview:
 *  The live preview inside the parent window; 0 when it ends normally.
 */
int do_preview(HINSTANCE instance, HINSTANCE previous, HWND parent);

/* do_settings:
 *  The settings dialog; 1 OK, 2 Cancel, -1 when it cannot be shown.
 */
int do_settings(HINSTANCE instance, HWND parent);

#endif
