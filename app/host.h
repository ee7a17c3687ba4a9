/* Host mode: the command line of the Linux screen-saver hosts and the
 * saver drawing into the window a host hands over.
 */
#ifndef LUMIDAISY_HOST_H
#define LUMIDAISY_HOST_H

#include "settings/flags.h"

enum {
   HOST_TARGET_OWN,    /* --window, or no target given: a window of our own */
   HOST_TARGET_ROOT,   /* --root: $XSCREENSAVER_WINDOW, else the root window */
   HOST_TARGET_ID      /* --window-id ID */
};

/* Palette steps per second in host mode, the full-screen mode's pace. */
#define HOST_STEPS_PER_SECOND 23

struct host_options {
   int target;                /* HOST_TARGET_* */
   unsigned long window_id;   /* for HOST_TARGET_ID, and for ROOT when the variable names one */
   int visual_ignored;        /* -visual was given */
   settings_flags flags;
};

/* is_host_command_line:
 *  Non-zero when the arguments follow the hosts' convention: the first one
 *  starts with "--", or is one of the long options with a single dash
 *  ("-root", "-window-id", "-style" ...). "/s", "-p 123" and the like are
 *  not.
 */
int is_host_command_line(int argc, char **argv);

/* parse_window_id:
 *  A window id as hosts write it: "0x" and hex digits, or decimal digits;
 *  the whole text, non-zero, at most 32 bits. 0 when it is none.
 */
int parse_window_id(const char *text, unsigned long *id);

/* parse_host_command_line:
 *  Fills *opt from the arguments (one or two dashes alike, "--name value"
 *  or "--name=value"); --root, or no argument at all, reads
 *  $XSCREENSAVER_WINDOW (xscreensaver_window, NULL when unset). 0 on success; -1 with a one-line reason in err for an
 *  unknown option, a missing or bad value.
 */
int parse_host_command_line(int argc, char **argv, const char *xscreensaver_window,
                            host_options *opt, char *err, int err_size);

/* host_phase:
 *  The palette phase (0..255) at ms milliseconds of the wall clock: every
 *  process shows the same phase at the same moment.
 */
int host_phase(long long ms);

/* host_mode_requested:
 *  Splits cmdline (the arguments joined by blanks; written into) into argv
 *  after a program name, at most max entries. Non-zero, with *argc set, when
 *  the arguments follow the hosts' convention, or there are none and
 *  xscreensaver_window names a window: a host started the program.
 */
int host_mode_requested(char *cmdline, const char *xscreensaver_window,
                        int *argc, char **argv, int max);

/* run_host:
 *  Parses the arguments and runs host mode. 0 when it ends on a signal or
 *  because its window went away; 1 without a display, when the window does
 *  not exist or the picture cannot be made; 2 for a bad option (one line on
 *  stderr, nothing drawn).
 */
int run_host(int argc, char **argv);

/* do_host:
 *  Host mode with parsed options; results as run_host.
 */
int do_host(const host_options *opt);

#endif
