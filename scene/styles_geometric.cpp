/* The nested-shape styles: Circles, Rectangles, Squares, Tubes, Hallway.
 *
 * Each draws a family of shapes around the centre (w/2, h/2), the halves
 * being truncating integer divisions, and gives every shape the next value
 * of a one-byte index counter that starts at the low 8 bits of start.
 * Nothing is cleared first; the library's primitives clip every shape.
 */
#include "scene/cancel.h"
#include "scene/discs.h"
#include "scene/styles.h"
#include "scene/styles_reference.h"

#include <math.h>
#include <stdlib.h>

int half_diagonal(const BITMAP *target)
{
   int cx = target->w / 2;
   int cy = target->h / 2;

   return (int)sqrt(pow(cx, 2) + pow(cy, 2));
}

void draw_style_circles_reference(int start, BITMAP *target)
{
   int cx = target->w / 2;
   int cy = target->h / 2;
   unsigned char k = (unsigned char)start;

   for (int n = half_diagonal(target); n >= 0 && !ss_cancelled(); n--) {
      circlefill(target, cx, cy, n, k);
      k++;
   }
}

/* draw_style_circles:
 *  R+1 filled discs of radius R down to 0, largest first, so a pixel keeps
 *  the index of the smallest disc that holds it; the centre gets start + R.
 *  Each pixel is written once, from the smallest radius whose disc covers
 *  it (scene/discs.h).
 */
void draw_style_circles(int start, BITMAP *target)
{
   int R = half_diagonal(target);
   int *radius = (int *)malloc(sizeof(int) * ((size_t)R + 1));
   int ok = 0;

   if (radius) {
      for (int i = 0; i <= R; i++)
         radius[i] = R - i;
      ok = fill_discs(target, target->w / 2, target->h / 2, radius, R + 1,
                      start) == 0;
      free(radius);
   }
   if (!ok)
      draw_style_circles_reference(start, target);
}

/* draw_style_rectangles:
 *  Outlines from (i, i) to (w - i, h - i) for i = 0 .. h/2, index start + i.
 *  The count depends on the height alone.
 */
void draw_style_rectangles(int start, BITMAP *target)
{
   int w = target->w;
   int h = target->h;
   unsigned char k = (unsigned char)start;

   for (int i = 0; i < h / 2 + 1; i++) {
      rect(target, i, i, w - i, h - i, k);
      k++;
   }
}

/* draw_style_squares:
 *  Square outlines of half-size i = 0 .. w/2 - 1 around the centre, the
 *  index counting down from start. The count depends on the width alone,
 *  so column 0 is never reached.
 */
void draw_style_squares(int start, BITMAP *target)
{
   int cx = target->w / 2;
   int cy = target->h / 2;
   unsigned char k = (unsigned char)start;

   for (int i = 0; i < cx; i++) {
      rect(target, cx - i, cy - i, cx + i, cy + i, k);
      k--;
   }
}

/* draw_style_tube:
 *  Filled discs from radius R, each about 4% smaller than the last
 *  (e -= e/25), while the radius exceeds 25. Draws nothing when R <= 25.
 */
void draw_style_tube(int start, BITMAP *target)
{
   int cx = target->w / 2;
   int cy = target->h / 2;
   unsigned char k = (unsigned char)start;

   for (int e = half_diagonal(target); e > 25 && !ss_cancelled(); e -= e / 25) {
      circlefill(target, cx, cy, e, k);
      k++;
   }
}

/* draw_style_tunnel:
 *  Filled squares of half-size b from w/2, shrinking by b/25 while b
 *  exceeds 25, sized by the width alone. Draws nothing when w/2 <= 25.
 */
void draw_style_tunnel(int start, BITMAP *target)
{
   int cx = target->w / 2;
   int cy = target->h / 2;
   unsigned char k = (unsigned char)start;

   for (int b = cx; b > 25; b -= b / 25) {
      rectfill(target, cx - b, cy - b, cx + b, cy + b, k);
      k++;
   }
}
