/* Parsing and applying the options of lumidaisy-render. */
#include "tools/render_options.h"
#include "scene/scene.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The tool's own options; the settings flags come from the settings table. */
enum { OPT_SIZE, OPT_STEPS, OPT_FILL, OPT_SEED, OPT_PALETTE_OUT, OPT_LOOP, OPT_FRAMES, OPT_HELP,
       OPT_COUNT };

// The order of this table must follow the enum, and print_render_usage prints it in runs of
// consecutive indices, so moving an entry changes which group of the usage text it appears in.
static const cmdline_option tool_options[OPT_COUNT] = {
   { "--size", true, "WxH", "picture size (default 1024x768)" },
   { "--steps", true, "K", "palette-cycling steps applied after building (rotation only)" },
   { "--fill", true, "I", "palette index the picture holds before the style is drawn (default 0)" },
   { "--seed", true, "S", "seed the random generator with S before drawing; without it, never seed" },
   { "--palette-out", true, "FILE", "also write the raw palette p after the steps:" },
   { "--loop", false, NULL, "write OUT as an animated GIF of the palette cycle, looping forever" },
   { "--frames", true, "N", "frames of the loop, a divisor of 256 (default 64), 256/N steps apart" },
   { "--help", false, NULL, "print this text" },
};

void print_render_usage(FILE *f)
{
   fputs("usage: lumidaisy-render [options] OUT.bmp\n"
         "       lumidaisy-render [options] --loop [--frames N] OUT.gif\n", f);
   print_options_usage(f, tool_options + OPT_SIZE, 1);
   print_settings_usage(f);
   // The --palette-out help is continued by the line printed just after this run, so that option
   // must stay last in the run.
   print_options_usage(f, tool_options + OPT_STEPS, OPT_PALETTE_OUT - OPT_STEPS + 1);
   fputs("                          256 entries of 4 bytes r, g, b, filler, before any clamping\n", f);
   print_options_usage(f, tool_options + OPT_LOOP, OPT_FRAMES - OPT_LOOP + 1);
   fputs("                          (frames shown at the saver's pace: 23 steps per second at speed 100)\n", f);
   print_options_usage(f, tool_options + OPT_HELP, 1);
   fputs("Settings start from the user's configuration; options override them.\n", f);
}

/* parse_size:
 *  "WxH" within the tool's limits: 0 and the size stored, or -1.
 */
static int parse_size(const char *text, int *w, int *h)
{
   long lw, lh;

   // Negative numbers are scanned here and only rejected by the range check below; text must stop
   // exactly at the 'x' and then at the end. For example, "640x480" stores 640 and 480, while
   // "640x480x" fails.
   if (scan_decimal(&text, LONG_MIN, LONG_MAX, &lw) != 0 || (*text != 'x' && *text != 'X'))
      return -1;
   text++;
   if (scan_decimal(&text, LONG_MIN, LONG_MAX, &lh) != 0 || *text != '\0')
      return -1;
   if (lw < 1 || lh < 1 || lw > RENDER_MAX_SIDE || lh > RENDER_MAX_SIDE ||
       lw * lh > RENDER_MAX_AREA)
      return -1;
   *w = (int)lw;
   *h = (int)lh;
   return 0;
}

int parse_render_options(int argc, char **argv, render_options *opt,
                         char *err, int err_size)
{
   int a = 1, which, kind;
   const char *value;

   // Zeroing leaves steps and fill at 0, with no seed, no loop and no output or palette file,
   // before the three non-zero defaults are set.
   memset(opt, 0, sizeof(*opt));
   opt->w = 1024;
   opt->h = 768;
   opt->frames = 64;

   while ((kind = read_argument(argc, argv, &a, tool_options, OPT_COUNT, false,
                                &opt->settings, &which, &value, err, err_size)) != ARG_END) {
      long v = 0;
      int failed = 0;

      if (kind == ARG_BAD)
         return RENDER_PARSE_ERROR;
      // Settings flags have already been stored into opt->settings by read_argument, so nothing
      // more is done with them here.
      if (kind == ARG_SETTING)
         continue;
      // A bare word is the output path, and a second one is refused.
      if (kind == ARG_WORD) {
         if (opt->out) {
            snprintf(err, err_size, "more than one output file ('%s' and '%s')", opt->out, value);
            return RENDER_PARSE_ERROR;
         }
         opt->out = value;
         continue;
      }

      switch (which) {
         case OPT_HELP:
            return RENDER_PARSE_HELP;
         case OPT_SIZE:
            failed = parse_size(value, &opt->w, &opt->h);
            break;
         case OPT_STEPS:
            failed = parse_decimal(value, 0, LONG_MAX, &v);
            opt->steps = v;
            break;
         case OPT_FILL:
            failed = parse_decimal(value, 0, 255, &v);
            opt->fill = (int)v;
            break;
         case OPT_LOOP:
            opt->loop = true;
            break;
         case OPT_FRAMES:
            // The frame count must divide 256 so that frames are a whole number of rotation steps
            // apart. For example, 64 gives 4 steps, while 100 fails because 256 % 100 is 56. The
            // || means the modulo is only taken after a successful parse.
            failed = parse_decimal(value, 1, 256, &v) != 0 || 256 % v != 0;
            opt->frames = (int)v;
            // This is recorded because frames always has a default of 64, so only this flag shows
            // that --frames was actually given.
            opt->frames_given = true;
            break;
         case OPT_SEED:
            failed = parse_decimal(value, 0, UINT_MAX, &v);
            opt->seed = (unsigned int)v;
            opt->seeded = true;
            break;
         // Every other tool option has its own case, so only --palette-out reaches this one; an
         // empty file name is refused.
         default:
            failed = (value[0] == '\0') ? -1 : 0;
            opt->palette_out = value;
            break;
      }
      if (failed) {
         snprintf(err, err_size, "bad value '%s' for %s", value, tool_options[which].name);
         return RENDER_PARSE_ERROR;
      }
   }

   if (!opt->out) {
      snprintf(err, err_size, "no output file given (try --help)");
      return RENDER_PARSE_ERROR;
   }
   // This check runs after all arguments are read, so --frames may come before or after --loop.
   if (opt->frames_given && !opt->loop) {
      snprintf(err, err_size, "--frames needs --loop");
      return RENDER_PARSE_ERROR;
   }
   return RENDER_PARSE_OK;
}

void apply_render_options(const render_options *opt)
{
   // main calls this after read_config, so the flags given on the command line override the user's
   // configuration.
   apply_settings_flags(&opt->settings);
}
