/* The settings store: the per-user configuration file and data folder, and
 * the one table of the settings it holds.
 */
#ifndef LUMIDAISY_CONFIG_H
#define LUMIDAISY_CONFIG_H

#include <allegro.h>

#define SETTING_ROWS_MAX 32   /* room for the rows of setting_rows[] */
#define DEFAULT_COLORS   8

/* How loading makes a value valid: keep it, replace anything outside
 * lo..hi by 0, clamp it to lo..hi, or replace anything outside lo..hi by
 * the row's default.
 */
enum { REPAIR_NONE, REPAIR_ZERO_OUTSIDE, REPAIR_CLAMP, REPAIR_DEFAULT_OUTSIDE };

/* The control XScreenSaver's settings window shows for a setting: none, a
 * list of choices (the first entry keeps the settings file's value), a
 * slider, a number box, or a checkbox (ticked: the flag, which then takes
 * no value; unticked: the file's value).
 */
enum { CONTROL_NONE, CONTROL_LIST, CONTROL_SLIDER, CONTROL_SPIN, CONTROL_CHECKBOX };

/* A command-line flag as the usage and the man page describe it. */
struct flag_text {
   const char *name;      /* "--style" */
   const char *value;     /* what its value looks like: "N"; NULL: none, the flag sets 1 */
   const char *help;      /* one line */
};

/* One entry of a list control: its id, its label and the value it sets. */
struct setting_choice {
   const char *id;
   const char *label;
   int value;
};

/* A setting's control in XScreenSaver's settings window. id names it;
 * label is the slider's or number box's caption, or the list's first
 * entry, which keeps the file's value (its id is id with "-file" added).
 * A slider shows low_label and high_label at its ends; sliders and number
 * boxes offer low..high. choices ends with an entry whose id is NULL.
 */
struct setting_control {
   int kind;                        /* CONTROL_* */
   const char *id;
   const char *label;
   const char *low_label, *high_label;
   int low, high;
   const setting_choice *choices;
};

/* One setting of the record: where it lives in the file, the field it
 * loads into, the value a missing key gives, the repair applied on loading
 * and a run's flag (lo..hi with repair), whether write_config stores it
 * back, its command-line flag and its control in XScreenSaver.
 */
struct setting_row {
   const char *section;
   const char *key;
   int *value;
   int default_value;
   int repair, lo, hi;              /* REPAIR_*, and its range */
   bool written;
   flag_text flag;
   setting_control control;
};

/* Every integer setting, a row of scene/setting_list.h each and in its
 * order, which is the order write_config stores the written ones in.
 * setting_row_count is the number of rows; never more than
 * SETTING_ROWS_MAX.
 */
extern const setting_row setting_rows[];
extern const int setting_row_count;

/* The flag of a colour slot, "--color I:R,G,B"; the colour sections are not
 * rows of their own.
 */
extern const flag_text color_flag;

/* The colour table a missing colour key ("r", "g", "b" of sections
 * "color0".."color7") falls back to, on the 0..63 scale: violet, blue, cyan,
 * green, yellow, orange, red, magenta.
 */
extern const RGB default_colors[DEFAULT_COLORS];

/* set_setting:
 *  Stores value into the row's field, repaired as loading repairs it.
 */
void set_setting(const setting_row *row, int value);

/* repair_setting:
 *  value as loading leaves it for row: kept, 0 outside lo..hi, clamped, or
 *  the row's default outside lo..hi.
 */
int repair_setting(const setting_row *row, int value);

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
 *  configuration and, when that is a file, replaces the file with the
 *  result at once: the library's text goes to a temporary copy beside the
 *  file, which takes its place only once complete and flushed. A file that
 *  is a link stays one (the file it names is replaced). When "settings"
 *  lacks some rows and the library would append new keys to a later
 *  section, a second "[settings]" header line goes first. Every line
 *  already in the file stays where it is. Without a file of ours, the
 *  library's own configuration is written out at once. 0 on success; -1
 *  when the file is not a regular file we can read and write, or the write
 *  fails: the file is then untouched.
 */
int write_config(void);

/* config_file_name:
 *  The configuration file read_config selected, or "" when none.
 */
const char *config_file_name(void);

#endif
