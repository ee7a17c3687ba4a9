/* The hosts' command line: target window, ignored host options and the
 * settings flags.
 */
#include "app/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Options without a value, then those with one (besides the settings flags). */
static const char *const plain_options[] = { "--root", "--window", "--fps", "--install" };
static const char *const valued_options[] = { "--window-id", "--visual" };

static int in_list(const char *name, const char *const *list, int n)
{
   for (int i = 0; i < n; i++)
      if (strcmp(name, list[i]) == 0)
         return -1;
   return 0;
}

static int takes_value(const char *name)
{
   return in_list(name, valued_options, 2) || is_settings_flag(name);
}

static int known_option(const char *name)
{
   return in_list(name, plain_options, 4) || takes_value(name);
}

/* long_name:
 *  arg up to any '=' as "--name" (one dash made two); 0 when it is not an
 *  option or does not fit.
 */
static int long_name(const char *arg, char *name, size_t size)
{
   const char *start;
   size_t len;

   if (arg[0] != '-' || arg[1] == '\0')
      return 0;
   start = (arg[1] == '-') ? arg + 2 : arg + 1;
   len = strcspn(start, "=");
   if (len + 3 > size)
      len = size - 3;
   snprintf(name, size, "--%.*s", (int)len, start);
   return -1;
}

int is_host_command_line(int argc, char **argv)
{
   char name[64];

   if (argc < 2)
      return 0;
   if (strncmp(argv[1], "--", 2) == 0)
      return -1;
   return long_name(argv[1], name, sizeof(name)) && strlen(argv[1]) > 2 && known_option(name);
}

int host_mode_requested(char *cmdline, const char *xscreensaver_window,
                        int *argc, char **argv, int max)
{
   int n = 0;

   argv[n++] = (char *)"lumidaisy";
   for (char *s = cmdline; *s && n < max;) {
      while (*s == ' ' || *s == '\t')
         *s++ = '\0';
      if (!*s)
         break;
      argv[n++] = s;
      while (*s && *s != ' ' && *s != '\t')
         s++;
   }
   *argc = n;
   if (n < 2)
      return xscreensaver_window && xscreensaver_window[0];
   return is_host_command_line(n, argv);
}

int parse_window_id(const char *text, unsigned long *id)
{
   const char *digits = text;
   int base = 10;
   char *end;

   if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      digits = text + 2;
      base = 16;
   }
   if (!((digits[0] >= '0' && digits[0] <= '9') ||
         (base == 16 && strchr("abcdefABCDEF", digits[0]) && digits[0])))
      return 0;
   unsigned long long v = strtoull(digits, &end, base);
   if (*end != '\0' || v == 0 || v > 0xffffffffULL || strlen(digits) > 20)
      return 0;
   *id = (unsigned long)v;
   return -1;
}

int parse_host_command_line(int argc, char **argv, const char *xscreensaver_window,
                            host_options *opt, char *err, int err_size)
{
   int root = 0, has_id = 0;

   memset(opt, 0, sizeof(*opt));
   for (int a = 1; a < argc; a++) {
      const char *arg = argv[a];
      const char *eq = strchr(arg, '=');
      const char *value = NULL;
      char name[64];

      if (!long_name(arg, name, sizeof(name)) || !known_option(name)) {
         snprintf(err, err_size, "unknown option '%s'", arg);
         return -1;
      }
      if (takes_value(name)) {
         if (eq && arg[0] == '-')
            value = eq + 1;
         else if (a + 1 < argc)
            value = argv[++a];
         else {
            snprintf(err, err_size, "option '%s' needs a value", arg);
            return -1;
         }
      }
      else if (eq) {
         snprintf(err, err_size, "option '%s' takes no value", name);
         return -1;
      }

      if (strcmp(name, "--root") == 0)
         root = -1;
      else if (strcmp(name, "--window-id") == 0) {
         if (!parse_window_id(value, &opt->window_id)) {
            snprintf(err, err_size, "bad window id '%s' for %s", value, name);
            return -1;
         }
         has_id = -1;
      }
      else if (strcmp(name, "--visual") == 0)
         opt->visual_ignored = -1;
      else if (is_settings_flag(name)) {
         if (parse_settings_flag(name, value, &opt->flags) != FLAG_OK) {
            snprintf(err, err_size, "bad value '%s' for %s", value, name);
            return -1;
         }
      }
      /* --fps and --install: nothing to do */
   }

   if (has_id)
      opt->target = HOST_TARGET_ID;
   else if (root || (argc < 2 && xscreensaver_window && xscreensaver_window[0])) {
      opt->target = HOST_TARGET_ROOT;
      if (xscreensaver_window && xscreensaver_window[0] &&
          !parse_window_id(xscreensaver_window, &opt->window_id)) {
         snprintf(err, err_size, "bad window id '%s' in XSCREENSAVER_WINDOW", xscreensaver_window);
         return -1;
      }
   }
   else {
      opt->target = HOST_TARGET_OWN;   /* --window, or no target at all */
   }
   return 0;
}

int host_phase(long long ms)
{
   long long steps = ms / 1000 * HOST_STEPS_PER_SECOND + (ms % 1000) * HOST_STEPS_PER_SECOND / 1000;
   return (int)(steps % 256);
}
