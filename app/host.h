/* Host mode: the command line of the Linux screen-saver hosts and the
 * saver drawing into the window a host hands over.
 */
#ifndef LUMIDAISY_HOST_H
#define LUMIDAISY_HOST_H

#include "scene/scene.h"
#include "settings/flags.h"

enum {
   HOST_TARGET_OWN,    /* --window, or no target given: a window of our own */
   HOST_TARGET_ROOT,   /* --root: $XSCREENSAVER_WINDOW, else the root window */
   HOST_TARGET_ID      /* --window-id ID */
};

struct host_options {
   int target;                /* HOST_TARGET_* */
   unsigned long window_id;   /* for HOST_TARGET_ID, and for ROOT when the variable names one */
   bool window_given;         /* --window was given (not only implied by no target) */
   bool visual_ignored;       /* -visual was given */
   bool help;                 /* --help was given: print the usage, nothing else */
   settings_flags flags;
};

/* is_host_command_line:
 *  Whether the arguments are a host's command line: one of them is a host
 *  option (--root, --window-id, --window, -fps, -install, -visual, --help
 *  or a settings flag, with one dash or two) or starts with "--". A
 *  Windows-style switch ("/s", "-p 123", "/c:99") is not.
 */
bool is_host_command_line(int argc, char **argv);

/* host_mode_requested:
 *  Whether the arguments (argv[0] the program) ask for host mode: they are
 *  a host's command line, or there are none and xscreensaver_window (NULL
 *  when unset) names a window, as when a host starts the program.
 */
bool host_mode_requested(int argc, char **argv, const char *xscreensaver_window);

/* parse_window_id:
 *  A window id as hosts write it: "0x" and hex digits, or decimal digits;
 *  the whole text, non-zero, at most 32 bits. 0 with the id stored; -1
 *  when text is none.
 */
int parse_window_id(const char *text, unsigned long *id);

/* parse_host_command_line:
 *  Fills *opt from the arguments, each taken whole as given (one or two
 *  dashes alike, "--name value" or "--name=value"); --root, or no argument
 *  at all, reads $XSCREENSAVER_WINDOW (xscreensaver_window, NULL when
 *  unset). --help sets opt->help, and $XSCREENSAVER_WINDOW is then not
 *  read; the other arguments are still, wherever --help stands. 0 on
 *  success; -1 with a one-line reason in err for an unknown option, a
 *  missing or bad value, a word that is no option, or --window with
 *  --root or --window-id: a usage error wins over --help in either order.
 */
int parse_host_command_line(int argc, char **argv, const char *xscreensaver_window,
                            host_options *opt, char *err, int err_size);

/* print_host_usage:
 *  The program's usage: the switches, the host options and the settings
 *  flags.
 */
void print_host_usage(FILE *f);

/* run_host:
 *  Parses the arguments and runs host mode on the display system backend
 *  (SAVER_BACKEND_*) picks. 0 after --help (the usage on stdout), and when
 *  it ends on a signal or because its window went away; 1 without a
 *  display, when the window does not exist, the picture cannot be made, the
 *  X display or the Wayland compositor goes away or the compositor offers
 *  no layer shell; 2 for a bad option (one line on stderr, nothing drawn);
 *  255 (-1) when another process draws the background on the same
 *  compositor already, or no lock for it can be had (one line on stderr).
 */
int run_host(int argc, char **argv, int backend);

/* do_host:
 *  Host mode with parsed options; results as run_host. --root without a
 *  window named, or no target at all, draws every output's background on a
 *  Wayland compositor when backend asks for Wayland, or leaves the choice
 *  and $WAYLAND_DISPLAY names a live one; the X11 root window or a window
 *  of our own otherwise. A window id (given, or in $XSCREENSAVER_WINDOW)
 *  and --window are X11's.
 */
int do_host(const host_options *opt, int backend);

#endif
