/* The settings store: the per-user configuration file and data folder, and
 * the one table of the settings it holds.
 */
#ifndef LUMIDAISY_CONFIG_H
#define LUMIDAISY_CONFIG_H

#include <allegro.h>

#define SETTING_ROWS   7
#define DEFAULT_COLORS 8

/* One setting of the record: where it lives in the file, the field it
 * loads into, the value a missing key gives, the repair applied on loading
 * (NULL keeps any value) and whether write_config stores it back.
 */
struct setting_row {
   const char *section;
   const char *key;
   int *value;
   int default_value;
   int (*repair)(int value);
   int written;
};

/* Every integer setting, in the order write_config stores the written ones:
 * style, image, image_direction, style_direction, image_emboss_distance,
 * then style5_steps and total_colors.
 */
extern const setting_row setting_rows[SETTING_ROWS];

/* The colour table a missing colour key ("r", "g", "b" of sections
 * "color0".."color7") falls back to, on the 0..63 scale: violet, blue, cyan,
 * green, yellow, orange, red, magenta.
 */
extern const RGB default_colors[DEFAULT_COLORS];

/* set_setting:
 *  Stores value into the row's field, repaired as loading repairs it.
 */
void set_setting(const setting_row *row, int value);

/* find_setting:
 *  The row whose field is *field (&style, &total_colors, ...); NULL if none.
 */
const setting_row *find_setting(const int *field);

/* load_default_settings:
 *  Sets the record as an empty configuration would: every row's default,
 *  the default colours, slots 8..31 black. data_dir is left alone.
 */
void load_default_settings(void);

/* read_config:
 *  When there is an application-data folder, sets data_dir to its
 *  "Quillomar Software" subfolder, creates that (last level only, failure
 *  ignored) and selects "Lumidaisy.ini" in it; otherwise the library's
 *  default configuration answers. Then loads and repairs every row and the
 *  colour sections (each component the low byte of the integer read; slots
 *  8..31 black). The library must be initialised.
 */
void read_config(void);

/* write_config:
 *  Writes the written rows into section "settings" of the selected
 *  configuration; it reaches the disk at allegro_exit. When "settings" lacks
 *  some of them and the library would append new keys to a later section, a
 *  second "[settings]" header line goes first, and the file is written and
 *  selected again so that the rest of the run sees what it holds. Every line
 *  already in the file stays where it is.
 */
void write_config(void);

#endif
