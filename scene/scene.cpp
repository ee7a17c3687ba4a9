/* Scene building: style, overlay, gradient, upload. */
#include "scene/cancel.h"
#include "scene/scene.h"
#include "scene/styles.h"

int ss_init(void)
{
   // The unsigned cast turns a negative style into a huge value, so -1 also falls back to style 0.
   int s = ((unsigned int)style < STYLE_COUNT) ? style : 0;

   style_table[s].draw(0, buffer);
   // A stop skips the overlay and leaves p unbuilt and not uploaded.
   if (ss_cancelled())
      return -1;
   if (image == 1)
      draw_image_peace(buffer);
   build_palette();
   upload_palette(p);
   return 0;
}
