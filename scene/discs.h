/* Nested filled discs drawn row by row, each pixel written once.
 *
 * The library's circlefill of radius r, whose spans come from its midpoint
 * circle, covers pixel (x, y) at offsets (dx, dy) from the centre exactly
 * when, with L = max(|dx|, |dy|) and S = min(|dx|, |dy|),
 * L(L-1) + S^2 < r^2, or when the pixel is the centre itself. So every
 * disc holds all smaller ones, and a pixel's final index after a series of
 * discs only depends on the smallest radius that reaches it.
 */
#ifndef LUMIDAISY_DISCS_H
#define LUMIDAISY_DISCS_H

#include <allegro.h>

/* disc_reach:
 *  The smallest radius whose circlefill covers the pixel at offsets
 *  (dx, dy) from the centre: 0 for the centre, else the least r with
 *  L(L-1) + S^2 < r^2.
 */
int disc_reach(int dx, int dy);

/* fill_discs:
 *  The picture that circlefill(target, cx, cy, radius[i], first + i) gives
 *  for i = 0..count-1 in that order (radii >= 0, the index wrapping at
 *  256), computed pixel by pixel over two bands of rows. Stops between
 *  rows once the build is to stop. Returns 0, or -1 when its scratch space
 *  cannot be had (nothing drawn then).
 */
int fill_discs(BITMAP *target, int cx, int cy, const int *radius, int count,
               int first);

#endif
