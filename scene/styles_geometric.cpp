/* The six geometric styles. Not drawn yet. */
#include "scene/styles.h"

void draw_style_circles(int, BITMAP *) {}
void draw_style_rectangles(int, BITMAP *) {}
void draw_style_squares(int, BITMAP *) {}
void draw_style_tube(int, BITMAP *) {}
void draw_style_tunnel(int, BITMAP *) {}
void draw_style_moire(int, BITMAP *) {}
