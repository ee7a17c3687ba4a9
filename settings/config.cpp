/* Settings store. Until the configuration file is wired in, every field
 * takes its default.
 */
#include "settings/config.h"
#include "scene/scene.h"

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

void read_config(void)
{
   style = 6;
   image = 0;
   direction = 1;
   image_direction = 1;
   moire_steps = 2000;
   emboss_distance = 128;
   total_colors = 8;
   memcpy(color, default_colors, sizeof(default_colors));
}

void write_config(void)
{
}
