/* The two raster styles. Not drawn yet. */
#include "scene/styles.h"

void draw_style_streaks(int, BITMAP *) {}
void draw_style_noise(int, BITMAP *) {}
