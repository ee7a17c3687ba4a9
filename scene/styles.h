/* The eight pattern styles and the style table.
 *
 * Every style takes a start index (its low 8 bits are the first shape's
 * palette index) and an 8-bit target bitmap, and writes palette indices.
 */
#ifndef LUMIDAISY_STYLES_H
#define LUMIDAISY_STYLES_H

#include <allegro.h>

#define STYLE_COUNT 8

typedef void (*style_fn)(int start, BITMAP *target);

struct style_entry {
   const char *name;   /* the name the settings dialog lists */
   style_fn draw;
};

extern const style_entry style_table[STYLE_COUNT];

void draw_style_circles(int start, BITMAP *target);
void draw_style_rectangles(int start, BITMAP *target);
void draw_style_squares(int start, BITMAP *target);
void draw_style_tube(int start, BITMAP *target);
void draw_style_tunnel(int start, BITMAP *target);
void draw_style_moire(int start, BITMAP *target);
void draw_style_streaks(int start, BITMAP *target);
void draw_style_noise(int start, BITMAP *target);

/* half_diagonal:
 *  R = trunc(sqrt((w/2)^2 + (h/2)^2)) in double precision, the largest
 *  radius of Circles and Tubes, in pixels.
 */
int half_diagonal(const BITMAP *target);

/* draw_image_peace:
 *  Embosses the peace symbol into target in palette space, by the rule
 *  image_direction selects, with offset emboss_distance (acting mod 256).
 *  A tall narrow target gets only the symbol's columns it shows drawn, not
 *  a square as wide as it is high. When the symbol image cannot be made,
 *  target is left untouched.
 */
void draw_image_peace(BITMAP *target);

#endif
