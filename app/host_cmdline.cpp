/* The hosts' command line: target window, ignored host options and the
 * settings flags.
 */
#include "app/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Indices into host_options_table, which must keep this order: print_host_usage prints the entries
// before OPT_FPS (the three targets), then the settings flags, then the entries from OPT_FPS on.
enum {
   OPT_ROOT, OPT_WINDOW_ID, OPT_WINDOW,
   OPT_FPS, OPT_INSTALL, OPT_VISUAL, OPT_HELP, OPT_COUNT
};

/* The hosts' own options; the settings flags come from the settings table. */
static const cmdline_option host_options_table[OPT_COUNT] = {
   { "--root",      false, NULL,   "draw into the window $XSCREENSAVER_WINDOW names (hex or decimal), else the root window; on Wayland every output's background" },
   { "--window-id", true,  "ID",   "draw into window ID (0x... hex or decimal); wins over --root" },
   { "--window",    false, NULL,   "draw in a resizable window of its own (also with only settings flags, but on Wayland those draw the background)" },
   { "--fps",       false, NULL,   "accepted and ignored" },
   { "--install",   false, NULL,   "accepted and ignored" },
   { "--visual",    true,  "NAME", "accepted and ignored" },
   { "--help",      false, NULL,   "print this text" },
};

void print_host_usage(FILE *f)
{
   fputs("usage: lumidaisy [/s | /p [ID] | /c [ID]]\n"
         "       lumidaisy [--root | --window-id ID | --window] [options]\n"
         "  /s                      the full-screen saver (also no switch, or any other letter)\n"
         "  /p ID, /p:ID            the live preview in X window ID (decimal); without one, a window of its own\n"
         "  /c                      the settings dialog\n", f);
   print_options_usage(f, host_options_table, OPT_FPS);
   print_settings_usage(f);
   print_options_usage(f, host_options_table + OPT_FPS, OPT_COUNT - OPT_FPS);
   fputs("One switch (- or / optional, letter case ignored) picks a mode; any of the long\n"
         "options makes a host command line. Long options take one or two dashes, and a\n"
         "value as the next argument or after '='. Settings flags override the settings\n"
         "file for this run and are repaired as when it is read.\n", f);
}

bool is_host_command_line(int argc, char **argv)
{
   // argv[0] is skipped; any argument opening with "--" counts even when no table knows it, so an
   // unknown long option reaches parse_host_command_line and fails there as a usage error.
   for (int a = 1; a < argc; a++)
      if (strncmp(argv[a], "--", 2) == 0 || is_long_option(argv[a], host_options_table, OPT_COUNT, true))
         return true;
   return false;
}

bool host_mode_requested(int argc, char **argv, const char *xscreensaver_window)
{
   // With no arguments, host mode only when the variable is set and not empty; an empty value
   // counts as unset.
   if (argc < 2)
      return xscreensaver_window && xscreensaver_window[0];
   return is_host_command_line(argc, argv);
}

int parse_window_id(const char *text, unsigned long *id)
{
   const char *digits = text;
   int base = 10;
   char *end;

   // A "0x" or "0X" prefix switches to hex: "0x1a" and "26" give the same id.
   if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      digits = text + 2;
      base = 16;
   }
   // strtoull would skip leading blanks and take a sign, so the first character must be a digit of
   // the base; strchr also matches the terminating NUL, hence the digits[0] test that keeps a bare
   // "0x" out.
   if (!((digits[0] >= '0' && digits[0] <= '9') ||
         (base == 16 && strchr("abcdefABCDEF", digits[0]) && digits[0])))
      return -1;
   unsigned long long v = strtoull(digits, &end, base);
   // Trailing text, zero and anything above 32 bits fail; an overflowing strtoull saturates, which
   // the bound catches. "4294967295" passes, "0x100000000" does not.
   if (*end != '\0' || v == 0 || v > 0xffffffffULL || strlen(digits) > 20)
      return -1;
   *id = (unsigned long)v;
   return 0;
}

int parse_host_command_line(int argc, char **argv, const char *xscreensaver_window,
                            host_options *opt, char *err, int err_size)
{
   bool root = false, has_id = false;
   const char *value;
   int a = 1, which, kind;

   // Zeroing leaves every boolean false and the target HOST_TARGET_OWN, which is what stays after
   // --help.
   memset(opt, 0, sizeof(*opt));
   while ((kind = read_argument(argc, argv, &a, host_options_table, OPT_COUNT, true,
                                &opt->flags, &which, &value, err, err_size)) != ARG_END) {
      if (kind == ARG_BAD)
         return -1;
      if (kind == ARG_WORD) {
         snprintf(err, err_size, "unexpected argument '%s' (try --help)", value);
         return -1;
      }
      // Other kinds need nothing here; read_argument is handed opt->flags for the settings flags.
      if (kind != ARG_OPTION)
         continue;
      if (which == OPT_HELP)
         opt->help = true;   /* the rest is still read: a usage error wins */
      else if (which == OPT_ROOT)
         root = true;
      else if (which == OPT_WINDOW_ID) {
         // A repeated --window-id parses into the same field, so the last one wins.
         if (parse_window_id(value, &opt->window_id) != 0) {
            snprintf(err, err_size, "bad window id '%s' for --window-id", value);
            return -1;
         }
         has_id = true;
      }
      else if (which == OPT_VISUAL)
         opt->visual_ignored = true;
      else if (which == OPT_WINDOW)
         opt->window_given = true;   /* on X11 what no target chooses too */
      /* --fps and --install: nothing */
   }
   /* a window of our own and another target: no precedence, a usage error */
   if (opt->window_given && (root || has_id)) {
      snprintf(err, err_size, "--window and %s name different targets (try --help)",
               has_id ? "--window-id" : "--root");
      return -1;
   }
   // Returning before the target is worked out means a malformed $XSCREENSAVER_WINDOW cannot turn
   // --help into an error.
   if (opt->help)
      return 0;

   // --window-id wins over --root: with both, the variable is never read.
   if (has_id)
      opt->target = HOST_TARGET_ID;
   else if (root || (argc < 2 && xscreensaver_window && xscreensaver_window[0])) {
      opt->target = HOST_TARGET_ROOT;
      // Only a non-empty variable is parsed; --root without one leaves window_id 0, which
      // host_presenter takes as the root window or the Wayland background.
      if (xscreensaver_window && xscreensaver_window[0] &&
          parse_window_id(xscreensaver_window, &opt->window_id) != 0) {
         snprintf(err, err_size, "bad window id '%s' in XSCREENSAVER_WINDOW", xscreensaver_window);
         return -1;
      }
   }
   else {
      opt->target = HOST_TARGET_OWN;   /* --window, or no target at all */
   }
   return 0;
}
