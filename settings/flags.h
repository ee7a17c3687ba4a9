/* The settings as command-line flags: one run's overrides of the settings
 * record, shared by every program that takes them.
 */
#ifndef LUMIDAISY_FLAGS_H
#define LUMIDAISY_FLAGS_H

#include "settings/config.h"

#define SETTINGS_FLAGS_USAGE \
   "  --style N               pattern style; repaired as on loading (outside 0..7 -> 0)\n" \
   "  --image N               overlay 0|1; repaired as on loading\n" \
   "  --direction D           background cycle direction\n" \
   "  --image-direction D     overlay cycle direction\n" \
   "  --emboss-distance E     overlay palette offset\n" \
   "  --moire-steps M         moire density\n" \
   "  --total-colors N        colour slots in the gradient; repaired as on loading (<=2 -> 3, >32 -> 32)\n" \
   "  --color I:R,G,B         colour slot I (0..7), each component stored as its low byte\n"

struct flag_color {
   int set;
   int r, g, b;          /* as given; stored as their low bytes */
};

/* Each override applies only when its set_ field is non-zero. */
struct settings_flags {
   int set_style, style;
   int set_image, image;
   int set_direction, direction;
   int set_image_direction, image_direction;
   int set_emboss_distance, emboss_distance;
   int set_moire_steps, moire_steps;
   int set_total_colors, total_colors;
   flag_color color[DEFAULT_COLORS];
};

enum { FLAG_UNKNOWN = 0, FLAG_OK = 1, FLAG_BAD_VALUE = -1 };

/* is_settings_flag:
 *  Non-zero when name ("--style", "--color" and so on, two dashes) is one
 *  of the settings flags; each takes one value.
 */
int is_settings_flag(const char *name);

/* parse_settings_flag:
 *  Stores the value of settings flag name into *flags. FLAG_OK, FLAG_UNKNOWN
 *  when name is not a settings flag, FLAG_BAD_VALUE when value is not a
 *  whole decimal integer in range (I:R,G,B with I in 0..7 for --color).
 */
int parse_settings_flag(const char *name, const char *value, settings_flags *flags);

/* apply_settings_flags:
 *  Overrides the settings record with the flags given, repairing style,
 *  image and total_colors exactly as loading the configuration does.
 */
void apply_settings_flags(const settings_flags *flags);

/* scan_decimal:
 *  Reads a decimal integer from *s (an optional sign, then digits), leaving
 *  *s after it. 0 on no digits, a leading blank or a value outside [lo, hi].
 */
int scan_decimal(const char **s, long lo, long hi, long *value);

/* parse_decimal:
 *  The whole of text as one decimal integer within [lo, hi]; 0 otherwise.
 */
int parse_decimal(const char *text, long lo, long hi, long *value);

#endif
