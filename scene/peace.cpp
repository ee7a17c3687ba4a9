/* The peace symbol overlay: a symbol as tall as the picture, centred
 * horizontally, embossed into the pattern in palette space.
 */
#include "scene/scene.h"
#include "scene/styles.h"

/* The least height at which a narrow picture draws only its own columns. */
#define PEACE_WINDOW_MIN_H 64

/* ring_seed_below:
 *  The first clear row above the outer circle's outline at the bottom of
 *  column x of img, which holds only the two circles: a pixel of the
 *  ring's lower arc. -1 when the column has none.
 */
static int ring_seed_below(BITMAP *img, int x)
{
   int y = img->h - 1;

   while (y >= 0 && getpixel(img, x, y) == 0)
      y--;
   while (y >= 0 && getpixel(img, x, y) != 0)
      y--;
   return y;
}

/* draw_peace_symbol:
 *  Draws columns j0 .. j0 + img->w - 1 of the symbol of side H into img
 *  (cleared to 0, H high) with index e: ring, stem, left leg, right leg,
 *  each as outlines then a fill. e goes to the primitives unchanged; the
 *  8-bit bitmap keeps its low byte. A window narrower than the symbol
 *  always holds the centre column: the ring can show there as two arcs,
 *  so its lower arc gets a seed of its own, and a leg whose seed falls
 *  outside the window has no pixel in it. The pixels drawn are those of
 *  the same columns of the whole symbol.
 */
static void draw_peace_symbol(BITMAP *img, int H, int j0, int e)
{
   int c = H / 2;
   int h6 = H / 6;
   int h12 = H / 12;
   int h24 = H / 24;
   int t = H / 3;
   int L = 2 * t;
   int m = (4 * L) / 10;
   int x = c - j0;        /* the centre column in img */
   int lower_arc = -1;

   circle(img, x, c, c - h12, e);
   circle(img, x, c, c - h6, e);
   if (img->w < H)
      lower_arc = ring_seed_below(img, x);
   floodfill(img, x, h12 + 1, e);
   if (lower_arc >= 0 && getpixel(img, x, lower_arc) == 0)
      floodfill(img, x, lower_arc, e);

   line(img, x - h24, h6, x - h24, H - h6, e);
   line(img, x + h24, h6, x + h24, H - h6, e);
   floodfill(img, x, c, e);

   line(img, x, c - h12, x - t, c - h12 + t, e);
   line(img, x, c + h24, x - m - 1, c + h24 + m + 1, e);
   floodfill(img, x - h24 - 1, c + h24 + 2, e);

   line(img, x, c - h12, x + t, c - h12 + t, e);
   line(img, x, c + h24, x + m, c + h24 + m, e);
   floodfill(img, x + h24 + 1, c + h24 + 2, e);
}

/* compose_peace_symbol:
 *  Composes the symbol image onto target with its column 0 on target column
 *  x0 and its row i on target row i. With same non-zero every covered pixel
 *  gains the symbol pixel (mod 256); otherwise a pixel under a non-zero
 *  symbol pixel becomes e - pixel (mod 256). Columns of img that fall
 *  outside target are skipped.
 */
static void compose_peace_symbol(BITMAP *img, BITMAP *target, int x0,
                                 int same, int e)
{
   int H = img->h;
   int j_first = (x0 < 0) ? -x0 : 0;
   int j_end = img->w;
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
   int j0 = 0, w = H;
   BITMAP *img;

   if (x0 < 0 && H >= PEACE_WINDOW_MIN_H) {
      j0 = -x0;
      w = target->w;
   }
   img = create_bitmap(w, H);
   if (!img)
      return;
   clear_bitmap(img);

   draw_peace_symbol(img, H, j0, emboss_distance);
   compose_peace_symbol(img, target, x0 + j0, image_direction != 0,
                        emboss_distance);

   destroy_bitmap(img);
}
