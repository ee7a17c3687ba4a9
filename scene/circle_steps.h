/* The steps of the library's midpoint circle, as tables, so that filled
 * discs and outlines can be drawn row by row or without per-pixel clipping
 * and still land on exactly the pixels circle and circlefill give.
 */
#ifndef LUMIDAISY_CIRCLE_STEPS_H
#define LUMIDAISY_CIRCLE_STEPS_H

#include <allegro.h>

/* circle_steps:
 *  Fills sx[i], sy[i] with the loop's (x, y) offsets for radius r >= 0, x
 *  rising from 0, y falling from r, while x <= y; returns the count (at
 *  most r + 1). With sx NULL it only counts. Each step stands for the
 *  eight points (+-x, +-y) and (+-y, +-x).
 */
int circle_steps(int r, int *sx, int *sy);

/* disc_half_widths:
 *  hw[d] for d = 0..r: half the width of the span that circlefill of radius
 *  r fills on the rows d above and below the centre (the span runs from
 *  centre - hw to centre + hw); -1 where it fills nothing. The spans as
 *  the library draws them, against which the reach of scene/discs.h is
 *  checked.
 */
void disc_half_widths(int r, int *hw);

/* draw_circle_steps:
 *  Plots, with index c, the eight points of each step i of sx/sy (count n)
 *  around (x, y) that fall inside columns 0..bmp->w-1 and rows y0..y1-1
 *  (within the bitmap). The same pixels circle(bmp, x, y, r, c) sets in
 *  those rows; nothing is tested per pixel.
 */
void draw_circle_steps(BITMAP *bmp, int x, int y, const int *sx, const int *sy,
                       int n, int y0, int y1, int c);

#endif
