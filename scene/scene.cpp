/* Scene building: settings, style, overlay, gradient, upload. */
#include "scene/scene.h"
#include "scene/styles.h"
#include "settings/config.h"

void ss_build_scene(void)
{
   int s = ((unsigned int)style < STYLE_COUNT) ? style : 0;

   style_table[s].draw(0, buffer);
   if (image == 1)
      draw_image_peace(buffer);
   build_palette();
   upload_palette(p);
}

void ss_init(void)
{
   read_config();
   ss_build_scene();
}
