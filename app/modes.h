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
 *  Full-screen mode on the presenter called presenter_name, or with NULL
 *  the first one available. -1 when another full-screen run holds the
 *  lock, 1 when the display cannot be had or goes away, 0 after a normal
 *  run.
 */
int do_saver(const char *presenter_name);

/* The display system of the full-screen mode. */
enum {
   SAVER_BACKEND_AUTO,      /* Wayland when a compositor answers, else X11 */
   SAVER_BACKEND_X11,
   SAVER_BACKEND_WAYLAND,
   SAVER_BACKEND_BAD        /* an unknown name: told on stderr */
};

/* take_backend_option:
 *  Copies argv[0..argc-1] into kept, without "--backend=NAME" (or
 *  "--backend NAME"; one dash alike), NULL-terminated, its count in
 *  *kept_count (kept has room for argc + 1). Returns the choice named;
 *  SAVER_BACKEND_AUTO without one, SAVER_BACKEND_BAD for an unknown name
 *  (one line on stderr, the name cut to fit about 256 bytes).
 */
int take_backend_option(int argc, char **argv, char **kept, int *kept_count);

/* start_saver:
 *  The full-screen mode on the display system chosen: Wayland or X11 when
 *  asked for; left to us, the first the platform has that is there (on
 *  Linux Wayland when $WAYLAND_DISPLAY names a live compositor, an X
 *  server beside it not counting; X11 otherwise).
 */
int start_saver(int backend);

/* do_preview:
 *  The live preview in a child window of parent, at its client size, until
 *  the window is destroyed: 0. Without a parent (0), a 256 x 256 top-level
 *  window the user closes. 1 at once when parent names no window or there
 *  is no display, 1 when the picture or the window cannot be made, and 1
 *  when the display goes away.
 */
int do_preview(HINSTANCE instance, HINSTANCE previous, HWND parent);

/* do_settings:
 *  The settings dialog; 1 OK, 2 Cancel, -1 when it cannot be shown.
 */
int do_settings(HINSTANCE instance, HWND parent);

#endif
