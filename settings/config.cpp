/* The settings store: loads the settings record from the per-user
 * configuration file and stores the dialog-editable part back.
 * Every access to the file goes through the library's configuration
 * routines; the file reaches the disk when the library is shut down.
 */
#include "settings/config.h"
#include "scene/moire.h"
#include "scene/scene.h"
#include "scene/styles.h"
#include "platform/system.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The file that read_config selected; empty while the library's default
 * configuration is in use.
 */
static char config_path[1024];

/* The entries of the list controls the rows of scene/setting_list.h name. */
static const setting_choice style_choices[] = {
   { "circles",    "Circles",         0 },
   { "rectangles", "Rectangles",      1 },
   { "squares",    "Squares",         2 },
   { "tubes",      "Tubes",           3 },
   { "hallway",    "Hallway",         4 },
   { "moire",      "Moire Pattern",   5 },
   { "streaks",    "Outward Streaks", 6 },
   { "noise",      "Random Noise",    7 },
   { NULL, NULL, 0 },
};

static const setting_choice image_choices[] = {
   { "peace",    "Peace symbol",    1 },
   { "no-peace", "No peace symbol", 0 },
   { NULL, NULL, 0 },
};

static const setting_choice image_direction_choices[] = {
   { "same",     "Symbol cycles with the background",    1 },
   { "opposite", "Symbol cycles against the background", 0 },
   { NULL, NULL, 0 },
};

static const setting_choice direction_choices[] = {
   { "outward", "Colours move outward", 1 },
   { "inward",  "Colours move inward",  0 },
   { NULL, NULL, 0 },
};

const setting_row setting_rows[] = {
#define SETTING(name, section, key, default_value, ...) \
   { section, key, &name, default_value, __VA_ARGS__ },
#include "scene/setting_list.h"
#undef SETTING
};

const int setting_row_count = (int)(sizeof(setting_rows) / sizeof(setting_rows[0]));
static_assert(sizeof(setting_rows) / sizeof(setting_rows[0]) <= SETTING_ROWS_MAX,
              "SETTING_ROWS_MAX too small for the settings table");

const flag_text color_flag = {
   "--color", "I:R,G,B", "colour slot I (0..7), each component stored as its low byte"
};

const RGB default_colors[DEFAULT_COLORS] = {
   { 31,  0, 63, 0 },   /* violet */
   {  0,  0, 63, 0 },   /* blue */
   {  0, 63, 63, 0 },   /* cyan */
   {  0, 63,  0, 0 },   /* green */
   { 63, 63,  0, 0 },   /* yellow */
   { 63, 31,  0, 0 },   /* orange */
   { 63,  0,  0, 0 },   /* red */
   { 63,  0, 63, 0 },   /* magenta */
};

int repair_setting(const setting_row *row, int value)
{
   if (row->repair == REPAIR_ZERO_OUTSIDE)
      return (value < row->lo || value > row->hi) ? 0 : value;
   if (row->repair == REPAIR_CLAMP)
      return (value < row->lo) ? row->lo : (value > row->hi) ? row->hi : value;
   if (row->repair == REPAIR_DEFAULT_OUTSIDE)
      return (value < row->lo || value > row->hi) ? row->default_value : value;
   return value;
}

void set_setting(const setting_row *row, int value)
{
   *row->value = repair_setting(row, value);
}

void load_default_settings(void)
{
   for (int i = 0; i < setting_row_count; i++)
      set_setting(&setting_rows[i], setting_rows[i].default_value);
   memset(color, 0, sizeof(color));
   memcpy(color, default_colors, sizeof(default_colors));
}

/* config_number:
 *  The number under key in section, read as the library reads numbers
 *  (a sign, decimal, 0x hexadecimal or 0 octal; text that is no number is
 *  0), except that one beyond the range of an int is the nearest end of
 *  that range instead of its low 32 bits. def when the key is missing or
 *  empty.
 */
static int config_number(const char *section, const char *key, int def)
{
   const char *text = get_config_string(section, key, NULL);

   if (!text || !text[0])
      return def;
   long long v = strtoll(text, NULL, 0);   /* saturates past its own range */
   return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
}

void read_config(void)
{
   char buf[1024];
   const char *appdata;
   int i;

   appdata = app_data_folder();
   if (appdata && appdata[0]) {
      snprintf(data_dir, sizeof(data_dir), "%s" PATH_SEPARATOR "Quillomar Software", appdata);
      create_folder(data_dir);
      /* a path longer than the buffer is cut, like every path here */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
      snprintf(buf, sizeof(buf), "%s" PATH_SEPARATOR "Lumidaisy.ini", data_dir);
#pragma GCC diagnostic pop
      set_config_file(buf);
      memcpy(config_path, buf, sizeof(config_path));
   }

   for (i = 0; i < setting_row_count; i++) {
      const setting_row *row = &setting_rows[i];
      set_setting(row, config_number(row->section, row->key, row->default_value));
   }

   memset(color, 0, sizeof(color));
   for (i = 0; i < DEFAULT_COLORS; i++) {
      snprintf(buf, sizeof(buf), "color%d", i);
      color[i].r = (unsigned char)get_config_int(buf, "r", default_colors[i].r);
      color[i].g = (unsigned char)get_config_int(buf, "g", default_colors[i].g);
      color[i].b = (unsigned char)get_config_int(buf, "b", default_colors[i].b);
   }
}

/* new_keys_stray:
 *  Tells whether a key added now to section "settings" would end up in
 *  another section. The library appends a new key to an existing section
 *  after the last line before the next blank line, so when "settings" is
 *  followed by further sections without a blank line in between, the key
 *  lands in the last of them. Finds out with a probe key that it removes
 *  again wherever it landed.
 */
static bool new_keys_stray(void)
{
   static const char probe[] = "lumidaisy_placement_probe";
   const char **sections = NULL;
   int i, n;

   set_config_string("settings", probe, "1");
   if (get_config_string("settings", probe, NULL)) {
      set_config_string("settings", probe, NULL);
      return false;
   }

   n = list_config_sections(&sections);
   for (i = 0; i < n; i++) {
      if (get_config_string(sections[i], probe, NULL)) {
         set_config_string(sections[i], probe, NULL);
         break;
      }
   }
   free_config_entries(&sections);
   return true;
}

/* store_written_keys:
 *  Sets the written rows, in table order, in section "settings" of the
 *  selected configuration. When "settings" exists, lacks some of these
 *  keys and the library would put new keys into a later section (see
 *  new_keys_stray), a second "[settings]" header line is added first, so
 *  that the new keys follow it and are read back as part of "settings";
 *  the configuration is then written to file and selected again. Every
 *  line already there stays where it is.
 */
static void store_written_keys(const char *file)
{
   bool missing = false;
   bool repaired = false;
   int i;

   for (i = 0; i < setting_row_count; i++) {
      const setting_row *row = &setting_rows[i];
      if (row->written && !get_config_string(row->section, row->key, NULL))
         missing = true;
   }

   if (missing && new_keys_stray()) {
      /* dumped as a "[settings]" header line, not seen as one until reloaded */
      set_config_string("settings", "[settings] ", " ");
      repaired = true;
   }

   for (i = 0; i < setting_row_count; i++) {
      const setting_row *row = &setting_rows[i];
      if (row->written)
         set_config_int(row->section, row->key, *row->value);
   }

   if (repaired && file) {
      flush_config_file();
      set_config_file(file);
   }
}

int write_config(void)
{
   char tmp[1024], target[1024];
   int failed;

   if (!config_path[0]) {
      /* the library's own configuration, written out now rather than at
       * its shutdown, which an ending without it (a display gone) skips */
      store_written_keys(NULL);
      flush_config_file();
      return 0;
   }
   if (file_replace_begin(config_path, tmp, sizeof(tmp), target, sizeof(target)) != 0)
      return -1;

   /* the library formats as always; only the file it writes differs */
   set_config_file(tmp);
   store_written_keys(tmp);
   *allegro_errno = 0;
   flush_config_file();
   failed = (*allegro_errno != 0);
   if (!failed)
      failed = (file_replace_commit(tmp, target) != 0);

   set_config_file(config_path);   /* the real file again, whatever happened */
   if (failed)
      file_replace_abandon(tmp);
   return failed ? -1 : 0;
}

const char *config_file_name(void)
{
   return config_path;
}
