/* The settings store: loads the settings record from the per-user
 * configuration file and stores the dialog-editable part back.
 * Every access to the file goes through the library's configuration
 * routines; the file reaches the disk when the library is shut down.
 */
#include "settings/config.h"
#include "scene/scene.h"
#include "platform/winapi.h"

#include <stdio.h>
#include <string.h>

/* The file that read_config selected; empty while the library's default
 * configuration is in use.
 */
static char config_path[1024];

static const char *const written_keys[5] = {
   "style", "image", "image_direction", "style_direction",
   "image_emboss_distance",
};

const RGB default_colors[8] = {
   { 31,  0, 63, 0 },   /* violet */
   {  0,  0, 63, 0 },   /* blue */
   {  0, 63, 63, 0 },   /* cyan */
   {  0, 63,  0, 0 },   /* green */
   { 63, 63,  0, 0 },   /* yellow */
   { 63, 31,  0, 0 },   /* orange */
   { 63,  0,  0, 0 },   /* red */
   { 63,  0, 63, 0 },   /* magenta */
};

/* read_config:
 *  When there is an application-data folder, sets data_dir to its
 *  "Quillomar Software" subfolder, creates that (last level only, failure
 *  ignored) and selects "Lumidaisy.ini" in it. Otherwise data_dir is left
 *  alone and the library's default configuration answers. Then reads the
 *  seven "settings" keys and colour sections "color0".."color7", repairing
 *  style (0..7, else 0), image (0..1, else 0) and total_colors (3..32).
 *  Colour components keep the low byte of the integer read; slots 8..31
 *  of color are black.
 */
void read_config(void)
{
   char buf[1024];
   const char *appdata;
   int i;

   appdata = app_data_folder();
   if (appdata && appdata[0]) {
      snprintf(data_dir, sizeof(data_dir), "%s" PATH_SEPARATOR "Quillomar Software", appdata);
      CreateDirectoryA(data_dir, NULL);
      /* a path longer than the buffer is cut, like every path here */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
      snprintf(buf, sizeof(buf), "%s" PATH_SEPARATOR "Lumidaisy.ini", data_dir);
#pragma GCC diagnostic pop
      set_config_file(buf);
      memcpy(config_path, buf, sizeof(config_path));
   }

   style = get_config_int("settings", "style", 6);
   image = get_config_int("settings", "image", 0);
   direction = get_config_int("settings", "style_direction", 1);
   image_direction = get_config_int("settings", "image_direction", 1);
   moire_steps = get_config_int("settings", "style5_steps", 2000);
   emboss_distance = get_config_int("settings", "image_emboss_distance", 128);
   total_colors = get_config_int("settings", "total_colors", 8);

   if ((unsigned int)style > 7)
      style = 0;
   if ((unsigned int)image > 1)
      image = 0;
   if (total_colors <= 2)
      total_colors = 3;
   else if (total_colors > 32)
      total_colors = 32;

   memset(color, 0, sizeof(color));
   for (i = 0; i < 8; i++) {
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
static int new_keys_stray(void)
{
   static const char probe[] = "lumidaisy_placement_probe";
   const char **sections = NULL;
   int i, n;

   set_config_string("settings", probe, "1");
   if (get_config_string("settings", probe, NULL)) {
      set_config_string("settings", probe, NULL);
      return FALSE;
   }

   n = list_config_sections(&sections);
   for (i = 0; i < n; i++) {
      if (get_config_string(sections[i], probe, NULL)) {
         set_config_string(sections[i], probe, NULL);
         break;
      }
   }
   free_config_entries(&sections);
   return TRUE;
}

/* write_config:
 *  Writes style, image, image_direction, style_direction and
 *  image_emboss_distance, in that order, into section "settings" of the
 *  selected configuration. Does not flush, except in one case: when
 *  "settings" exists, lacks some of these keys and the library would put
 *  new keys into a later section (see new_keys_stray), a second
 *  "[settings]" header line is added first, so that the new keys follow it
 *  and are read back as part of "settings"; the file is then written and
 *  selected again, so that the rest of this run sees what the file holds.
 *  Every line already in the file stays where it is.
 */
void write_config(void)
{
   int missing = FALSE;
   int repaired = FALSE;
   int i;

   for (i = 0; i < 5; i++) {
      if (!get_config_string("settings", written_keys[i], NULL))
         missing = TRUE;
   }

   if (missing && new_keys_stray()) {
      /* dumped as a "[settings]" header line, not seen as one until reloaded */
      set_config_string("settings", "[settings] ", " ");
      repaired = TRUE;
   }

   set_config_int("settings", "style", style);
   set_config_int("settings", "image", image);
   set_config_int("settings", "image_direction", image_direction);
   set_config_int("settings", "style_direction", direction);
   set_config_int("settings", "image_emboss_distance", emboss_distance);

   if (repaired && config_path[0]) {
      flush_config_file();
      set_config_file(config_path);
   }
}
