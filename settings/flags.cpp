/* Parsing and applying the settings flags. */
#include "settings/flags.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

static const char *const flag_names[] = {
   "--style", "--image", "--direction", "--image-direction",
   "--emboss-distance", "--moire-steps", "--total-colors", "--color",
};

int scan_decimal(const char **s, long lo, long hi, long *value)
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

int parse_decimal(const char *text, long lo, long hi, long *value)
{
   return scan_decimal(&text, lo, hi, value) && *text == '\0';
}

/* parse_color:
 *  "I:R,G,B" with I in 0..7 and each component any int.
 */
static int parse_color(const char *text, settings_flags *flags)
{
   long i, c[3];

   if (!scan_decimal(&text, 0, DEFAULT_COLORS - 1, &i) || *text++ != ':')
      return 0;
   for (int k = 0; k < 3; k++) {
      if (!scan_decimal(&text, INT_MIN, INT_MAX, &c[k]))
         return 0;
      if (*text != (k < 2 ? ',' : '\0'))
         return 0;
      text++;
   }
   flags->color[i].set = -1;
   flags->color[i].r = (int)c[0];
   flags->color[i].g = (int)c[1];
   flags->color[i].b = (int)c[2];
   return -1;
}

/* set_int_flag:
 *  Stores a plain integer setting and raises its flag.
 */
static int set_int_flag(const char *text, int *set, int *field)
{
   long v;

   if (!parse_decimal(text, INT_MIN, INT_MAX, &v))
      return 0;
   *set = -1;
   *field = (int)v;
   return -1;
}

int is_settings_flag(const char *name)
{
   for (const char *f : flag_names)
      if (strcmp(name, f) == 0)
         return -1;
   return 0;
}

int parse_settings_flag(const char *name, const char *value, settings_flags *f)
{
   int ok;

   if (!is_settings_flag(name))
      return FLAG_UNKNOWN;
   if (strcmp(name, "--style") == 0)
      ok = set_int_flag(value, &f->set_style, &f->style);
   else if (strcmp(name, "--image") == 0)
      ok = set_int_flag(value, &f->set_image, &f->image);
   else if (strcmp(name, "--direction") == 0)
      ok = set_int_flag(value, &f->set_direction, &f->direction);
   else if (strcmp(name, "--image-direction") == 0)
      ok = set_int_flag(value, &f->set_image_direction, &f->image_direction);
   else if (strcmp(name, "--emboss-distance") == 0)
      ok = set_int_flag(value, &f->set_emboss_distance, &f->emboss_distance);
   else if (strcmp(name, "--moire-steps") == 0)
      ok = set_int_flag(value, &f->set_moire_steps, &f->moire_steps);
   else if (strcmp(name, "--total-colors") == 0)
      ok = set_int_flag(value, &f->set_total_colors, &f->total_colors);
   else
      ok = parse_color(value, f);
   return ok ? FLAG_OK : FLAG_BAD_VALUE;
}

/* apply_flag:
 *  Stores value into the settings field when its flag was given, repaired
 *  as loading repairs it.
 */
static void apply_flag(int given, int *field, int value)
{
   if (given)
      set_setting(find_setting(field), value);
}

void apply_settings_flags(const settings_flags *f)
{
   apply_flag(f->set_style, &style, f->style);
   apply_flag(f->set_image, &image, f->image);
   apply_flag(f->set_direction, &direction, f->direction);
   apply_flag(f->set_image_direction, &image_direction, f->image_direction);
   apply_flag(f->set_emboss_distance, &emboss_distance, f->emboss_distance);
   apply_flag(f->set_moire_steps, &moire_steps, f->moire_steps);
   apply_flag(f->set_total_colors, &total_colors, f->total_colors);
   for (int i = 0; i < DEFAULT_COLORS; i++) {
      if (f->color[i].set) {
         color[i].r = (unsigned char)f->color[i].r;
         color[i].g = (unsigned char)f->color[i].g;
         color[i].b = (unsigned char)f->color[i].b;
      }
   }
}
