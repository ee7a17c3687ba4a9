/* The settings store: loads the settings record from the per-user
 * configuration file and stores the dialog-editable part back.
 * Every access to the file goes through the library's configuration
 * routines; the file reaches the disk when the library is shut down.
 */
#include "settings/config.h"
#include "scene/scene.h"
#include "platform/appdata.h"

#include <stdio.h>
#include <string.h>

static const RGB default_colors[8] = {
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
      snprintf(data_dir, sizeof(data_dir), "%s/Quillomar Software", appdata);
      CreateDirectoryA(data_dir, NULL);
      /* a path longer than the buffer is cut, like every path here */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
      snprintf(buf, sizeof(buf), "%s/Lumidaisy.ini", data_dir);
#pragma GCC diagnostic pop
      set_config_file(buf);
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

/* write_config:
 *  Writes style, image, image_direction, style_direction and
 *  image_emboss_distance, in that order, into section "settings" of the
 *  selected configuration. Does not flush.
 */
void write_config(void)
{
   set_config_int("settings", "style", style);
   set_config_int("settings", "image", image);
   set_config_int("settings", "image_direction", image_direction);
   set_config_int("settings", "style_direction", direction);
   set_config_int("settings", "image_emboss_distance", emboss_distance);
}
