/* The plain drawing of the slow styles: every shape through the library's
 * primitives and every random value from rand, one at a time. The styles
 * of the style table give byte for byte the same pictures faster; these
 * stay as the measure they are checked against and as the fallback when
 * their scratch space cannot be had.
 */
#ifndef LUMIDAISY_STYLES_REFERENCE_H
#define LUMIDAISY_STYLES_REFERENCE_H

#include <allegro.h>

void draw_style_circles_reference(int start, BITMAP *target);
void draw_style_moire_reference(int start, BITMAP *target);
void draw_style_noise_reference(int start, BITMAP *target);

#endif
