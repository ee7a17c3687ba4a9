/* The peace symbol overlay: a symbol as tall as the picture, centred
 * horizontally, embossed into the pattern in palette space.
 */
#include "scene/scene.h"
#include "scene/styles.h"

/* draw_peace_symbol:
 *  Draws the symbol into the square bitmap img (cleared to 0, side H) with
 *  index e: ring, stem, left leg, right leg, each as outlines then a fill.
 *  e goes to the primitives unchanged; the 8-bit bitmap keeps its low byte.
 */
static void draw_peace_symbol(BITMAP *img, int e)
{
   int H = img->h;
   int c = H / 2;
   int h6 = H / 6;
   int h12 = H / 12;
   int h24 = H / 24;
   int t = H / 3;
   int L = 2 * t;
   int m = (4 * L) / 10;

   circle(img, c, c, c - h12, e);
   circle(img, c, c, c - h6, e);
   floodfill(img, c, h12 + 1, e);

   line(img, c - h24, h6, c - h24, H - h6, e);
   line(img, c + h24, h6, c + h24, H - h6, e);
   floodfill(img, c, c, e);

   line(img, c, c - h12, c - t, c - h12 + t, e);
   line(img, c, c + h24, c - m - 1, c + h24 + m + 1, e);
   floodfill(img, c - h24 - 1, c + h24 + 2, e);

   line(img, c, c - h12, c + t, c - h12 + t, e);
   line(img, c, c + h24, c + m, c + h24 + m, e);
   floodfill(img, c + h24 + 1, c + h24 + 2, e);
}

/* compose_peace_symbol:
 *  Composes the symbol image onto target with its column 0 on target column
 *  x0 and its row i on target row i. With same non-zero every covered pixel
 *  gains the symbol pixel (mod 256); otherwise a pixel under a non-zero
 *  symbol pixel becomes e - pixel (mod 256). Columns of the square that
 *  fall outside target (x0 < 0 on a picture narrower than high) are
 *  skipped.
 */
static void compose_peace_symbol(BITMAP *img, BITMAP *target, int x0,
                                 int same, int e)
{
   int H = img->h;
   int j_first = (x0 < 0) ? -x0 : 0;
   int j_end = H;
   int i, j;

   if (x0 + j_end > target->w)
      j_end = target->w - x0;
   if (H > target->h)
      H = target->h;

   for (i = 0; i < H; i++) {
      const unsigned char *s = img->line[i];
      unsigned char *d = target->line[i];

      if (same) {
         for (j = j_first; j < j_end; j++)
            d[x0 + j] = (unsigned char)(d[x0 + j] + s[j]);
      }
      else {
         for (j = j_first; j < j_end; j++) {
            if (s[j] != 0)
               d[x0 + j] = (unsigned char)(e - d[x0 + j]);
         }
      }
   }
}

void draw_image_peace(BITMAP *target)
{
   int H = target->h;
   int x0 = target->w / 2 - H / 2;
   BITMAP *img;

   img = create_bitmap(H, H);
   if (!img)
      return;
   clear_bitmap(img);

   draw_peace_symbol(img, emboss_distance);
   compose_peace_symbol(img, target, x0, image_direction != 0,
                        emboss_distance);

   destroy_bitmap(img);
}
