/* Parsing and applying the options of lumidaisy-render. */
#include "tools/render_options.h"
#include "scene/scene.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char usage_text[] =
   "usage: lumidaisy-render [options] OUT.bmp\n"
   "  --size WxH              picture size (default 1024x768)\n"
   SETTINGS_FLAGS_USAGE
   "  --steps K               palette-cycling steps applied after building (rotation only)\n"
   "  --fill I                palette index the picture holds before the style is drawn (default 0)\n"
   "  --seed S                seed the random generator with S before drawing; without it, never seed\n"
   "  --palette-out FILE      also write the raw palette p after the steps:\n"
   "                          256 entries of 4 bytes r, g, b, filler, before any clamping\n"
   "  --help                  print this text\n"
   "Settings start from the user's configuration; options override them.\n";

void print_render_usage(FILE *f)
{
   fputs(usage_text, f);
}

static int parse_size(const char *text, int *w, int *h)
{
   long lw, lh;

   if (!scan_decimal(&text, LONG_MIN, LONG_MAX, &lw) || (*text != 'x' && *text != 'X'))
      return 0;
   text++;
   if (!scan_decimal(&text, LONG_MIN, LONG_MAX, &lh) || *text != '\0')
      return 0;
   if (lw < 1 || lh < 1 || lw > RENDER_MAX_SIDE || lh > RENDER_MAX_SIDE ||
       lw * lh > RENDER_MAX_AREA)
      return 0;
   *w = (int)lw;
   *h = (int)lh;
   return -1;
}

int parse_render_options(int argc, char **argv, render_options *opt,
                         char *err, int err_size)
{
   memset(opt, 0, sizeof(*opt));
   opt->w = 1024;
   opt->h = 768;

   for (int a = 1; a < argc; a++) {
      const char *arg = argv[a];
      char name[64];
      const char *value = NULL;
      long v;
      int ok;

      if (strcmp(arg, "--help") == 0)
         return RENDER_PARSE_HELP;

      if (arg[0] != '-') {
         if (opt->out) {
            snprintf(err, err_size, "more than one output file ('%s' and '%s')", opt->out, arg);
            return RENDER_PARSE_ERROR;
         }
         opt->out = arg;
         continue;
      }
      if (strncmp(arg, "--", 2) != 0) {
         snprintf(err, err_size, "unknown option '%s'", arg);
         return RENDER_PARSE_ERROR;
      }

      /* --name value or --name=value */
      const char *eq = strchr(arg, '=');
      size_t len = eq ? (size_t)(eq - arg) : strlen(arg);
      if (len >= sizeof(name)) len = sizeof(name) - 1;
      memcpy(name, arg, len);
      name[len] = '\0';

      static const char *const known[] = {
         "--size", "--steps", "--fill", "--seed", "--palette-out",
      };
      int is_known = is_settings_flag(name);
      for (const char *k : known)
         if (strcmp(name, k) == 0) is_known = -1;
      if (!is_known) {
         snprintf(err, err_size, "unknown option '%s'", name);
         return RENDER_PARSE_ERROR;
      }
      if (eq)
         value = eq + 1;
      else if (a + 1 < argc)
         value = argv[++a];
      else {
         snprintf(err, err_size, "option '%s' needs a value", name);
         return RENDER_PARSE_ERROR;
      }

      if (strcmp(name, "--size") == 0)
         ok = parse_size(value, &opt->w, &opt->h);
      else if (is_settings_flag(name))
         ok = parse_settings_flag(name, value, &opt->settings) == FLAG_OK;
      else if (strcmp(name, "--steps") == 0) {
         ok = parse_decimal(value, 0, LONG_MAX, &v);
         opt->steps = v;
      }
      else if (strcmp(name, "--fill") == 0) {
         ok = parse_decimal(value, 0, 255, &v);
         opt->fill = (int)v;
      }
      else if (strcmp(name, "--seed") == 0) {
         ok = parse_decimal(value, 0, UINT_MAX, &v);
         opt->seed = (unsigned int)v;
         opt->seeded = -1;
      }
      else {
         ok = value[0] != '\0';
         opt->palette_out = value;
      }

      if (!ok) {
         snprintf(err, err_size, "bad value '%s' for %s", value, name);
         return RENDER_PARSE_ERROR;
      }
   }

   if (!opt->out) {
      snprintf(err, err_size, "no output file given (try --help)");
      return RENDER_PARSE_ERROR;
   }
   return RENDER_PARSE_OK;
}

void apply_render_options(const render_options *opt)
{
   apply_settings_flags(&opt->settings);
}
