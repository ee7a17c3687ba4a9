/* Parsing and applying the options of lumidaisy-render. */
#include "tools/render_options.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char usage_text[] =
   "usage: lumidaisy-render [options] OUT.bmp\n"
   "  --size WxH              picture size (default 1024x768)\n"
   "  --style N               pattern style; repaired as on loading (outside 0..7 -> 0)\n"
   "  --image N               overlay 0|1; repaired as on loading\n"
   "  --direction D           background cycle direction\n"
   "  --image-direction D     overlay cycle direction\n"
   "  --emboss-distance E     overlay palette offset\n"
   "  --moire-steps M         moire density\n"
   "  --total-colors N        colour slots in the gradient; repaired as on loading (<=2 -> 3, >32 -> 32)\n"
   "  --color I:R,G,B         colour slot I (0..7), each component stored as its low byte\n"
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

/* scan_long:
 *  Reads a decimal integer from *s, leaving *s after it. Fails (0) on no
 *  digits, leading blanks or a value outside [lo, hi].
 */
static int scan_long(const char **s, long lo, long hi, long *value)
{
   const char *str = *s;
   char *end;

   if (!((*str >= '0' && *str <= '9') || *str == '-' || *str == '+'))
      return 0;
   errno = 0;
   long v = strtol(str, &end, 10);
   if (end == str || errno == ERANGE || v < lo || v > hi)
      return 0;
   *s = end;
   *value = v;
   return -1;
}

/* parse_int:
 *  The whole of text as one integer within [lo, hi].
 */
static int parse_int(const char *text, long lo, long hi, long *value)
{
   return scan_long(&text, lo, hi, value) && *text == '\0';
}

static int parse_size(const char *text, int *w, int *h)
{
   long lw, lh;

   if (!scan_long(&text, LONG_MIN, LONG_MAX, &lw) || (*text != 'x' && *text != 'X'))
      return 0;
   text++;
   if (!scan_long(&text, LONG_MIN, LONG_MAX, &lh) || *text != '\0')
      return 0;
   if (lw < 1 || lh < 1 || lw > RENDER_MAX_SIDE || lh > RENDER_MAX_SIDE ||
       lw * lh > RENDER_MAX_AREA)
      return 0;
   *w = (int)lw;
   *h = (int)lh;
   return -1;
}

static int parse_color(const char *text, render_options *opt)
{
   long i, c[3];

   if (!scan_long(&text, 0, DEFAULT_COLORS - 1, &i) || *text++ != ':')
      return 0;
   for (int k = 0; k < 3; k++) {
      if (!scan_long(&text, INT_MIN, INT_MAX, &c[k]))
         return 0;
      if (*text != (k < 2 ? ',' : '\0'))
         return 0;
      text++;
   }
   opt->color[i].set = -1;
   opt->color[i].r = (int)c[0];
   opt->color[i].g = (int)c[1];
   opt->color[i].b = (int)c[2];
   return -1;
}

/* set_int_option:
 *  Stores a plain integer setting and raises its flag.
 */
static int set_int_option(const char *text, int *flag, int *field)
{
   long v;

   if (!parse_int(text, INT_MIN, INT_MAX, &v))
      return 0;
   *flag = -1;
   *field = (int)v;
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
         "--size", "--style", "--image", "--direction", "--image-direction",
         "--emboss-distance", "--moire-steps", "--total-colors", "--color",
         "--steps", "--fill", "--seed", "--palette-out",
      };
      int is_known = 0;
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
      else if (strcmp(name, "--style") == 0)
         ok = set_int_option(value, &opt->set_style, &opt->style);
      else if (strcmp(name, "--image") == 0)
         ok = set_int_option(value, &opt->set_image, &opt->image);
      else if (strcmp(name, "--direction") == 0)
         ok = set_int_option(value, &opt->set_direction, &opt->direction);
      else if (strcmp(name, "--image-direction") == 0)
         ok = set_int_option(value, &opt->set_image_direction, &opt->image_direction);
      else if (strcmp(name, "--emboss-distance") == 0)
         ok = set_int_option(value, &opt->set_emboss_distance, &opt->emboss_distance);
      else if (strcmp(name, "--moire-steps") == 0)
         ok = set_int_option(value, &opt->set_moire_steps, &opt->moire_steps);
      else if (strcmp(name, "--total-colors") == 0)
         ok = set_int_option(value, &opt->set_total_colors, &opt->total_colors);
      else if (strcmp(name, "--color") == 0)
         ok = parse_color(value, opt);
      else if (strcmp(name, "--steps") == 0) {
         ok = parse_int(value, 0, LONG_MAX, &v);
         opt->steps = v;
      }
      else if (strcmp(name, "--fill") == 0) {
         ok = parse_int(value, 0, 255, &v);
         opt->fill = (int)v;
      }
      else if (strcmp(name, "--seed") == 0) {
         ok = parse_int(value, 0, UINT_MAX, &v);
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

/* apply_setting:
 *  Stores value into the settings field when its option was given, repaired
 *  as loading repairs it.
 */
static void apply_setting(int given, int *field, int value)
{
   if (given)
      set_setting(find_setting(field), value);
}

void apply_render_options(const render_options *opt)
{
   apply_setting(opt->set_style, &style, opt->style);
   apply_setting(opt->set_image, &image, opt->image);
   apply_setting(opt->set_direction, &direction, opt->direction);
   apply_setting(opt->set_image_direction, &image_direction, opt->image_direction);
   apply_setting(opt->set_emboss_distance, &emboss_distance, opt->emboss_distance);
   apply_setting(opt->set_moire_steps, &moire_steps, opt->moire_steps);
   apply_setting(opt->set_total_colors, &total_colors, opt->total_colors);
   for (int i = 0; i < DEFAULT_COLORS; i++) {
      if (opt->color[i].set) {
         color[i].r = (unsigned char)opt->color[i].r;
         color[i].g = (unsigned char)opt->color[i].g;
         color[i].b = (unsigned char)opt->color[i].b;
      }
   }
}
