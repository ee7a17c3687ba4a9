/* The settings as command-line flags, and the one reader of long options
 * that every program taking them uses: one run's overrides of the
 * settings record, beside each program's own options.
 */
#ifndef LUMIDAISY_FLAGS_H
#define LUMIDAISY_FLAGS_H

#include "settings/config.h"

#include <stdio.h>

struct flag_color {
   bool set;
   int r, g, b;          /* as given; stored as their low bytes */
};

/* Each override applies only when it was given: set[i] for row i of
 * setting_rows, color[i].set for colour slot i.
 */
struct settings_flags {
   bool set[SETTING_ROWS_MAX];
   int value[SETTING_ROWS_MAX];
   flag_color color[DEFAULT_COLORS];
};

/* A program's own option: its long name ("--size"), whether it takes a
 * value, and its line in the usage (value may be NULL).
 */
struct cmdline_option {
   const char *name;
   bool takes_value;
   const char *value;
   const char *help;
};

/* What read_argument found. */
enum {
   ARG_END,       /* no argument left */
   ARG_SETTING,   /* a settings flag, stored */
   ARG_OPTION,    /* one of the program's own options */
   ARG_WORD,      /* an argument that is no option */
   ARG_BAD        /* an unknown option, a missing or bad value */
};

/* read_argument:
 *  Reads the argument at argv[*a] and moves *a past it and its value. A
 *  long option comes as "--name value" or "--name=value" (with one dash
 *  alike when single_dash). A settings flag is stored into *flags
 *  (ARG_SETTING); one of options[0..count-1] gives ARG_OPTION with its
 *  index in *which and its value, or NULL, in *value; an argument that
 *  does not start with '-' gives ARG_WORD with itself in *value. ARG_BAD
 *  with a one-line reason in err for an unknown option, a missing value,
 *  a value given to an option without one, or a settings value that is
 *  not a whole decimal integer (I:R,G,B with I in 0..7 for --color). A
 *  settings flag whose row names no value (--smooth) takes none and
 *  stores 1.
 *  The arguments are taken as they are: blanks inside one stay in it.
 */
int read_argument(int argc, char **argv, int *a, const cmdline_option *options, int count,
                  bool single_dash, settings_flags *flags, int *which, const char **value,
                  char *err, int err_size);

/* is_long_option:
 *  Whether arg names one of options[0..count-1] or a settings flag, with
 *  two dashes or (single_dash) one, with or without "=value".
 */
bool is_long_option(const char *arg, const cmdline_option *options, int count, bool single_dash);

/* print_settings_usage:
 *  The usage lines of the settings flags, one per row and --color, each
 *  with the repair that loading applies.
 */
void print_settings_usage(FILE *f);

/* print_options_usage:
 *  The usage lines of options[0..count-1], in the layout of the settings'.
 */
void print_options_usage(FILE *f, const cmdline_option *options, int count);

/* describe_repair:
 *  The repair row applies, as text for a help line ("outside 0..7: 0",
 *  "clamped to 3..32", "outside 0..33554431: 2000"), or "" when it keeps
 *  any value.
 */
void describe_repair(const setting_row *row, char *out, int size);

/* apply_settings_flags:
 *  Overrides the settings record with the flags given, repairing them
 *  exactly as loading the configuration does.
 */
void apply_settings_flags(const settings_flags *flags);

/* scan_decimal:
 *  Reads a decimal integer from *s (an optional sign, then digits), leaving
 *  *s after it. 0 on success; -1 on no digits, a leading blank or a value
 *  outside [lo, hi], *s and *value untouched.
 */
int scan_decimal(const char **s, long lo, long hi, long *value);

/* parse_decimal:
 *  The whole of text as one decimal integer within [lo, hi]: 0 on
 *  success, -1 otherwise.
 */
int parse_decimal(const char *text, long lo, long hi, long *value);

#endif
