/* The style table: the settings value of a style is its position here. */
#include "scene/styles.h"

const style_entry style_table[STYLE_COUNT] = {
   { "Circles",         draw_style_circles },
   { "Rectangles",      draw_style_rectangles },
   { "Squares",         draw_style_squares },
   { "Tubes",           draw_style_tube },
   { "Hallway",         draw_style_tunnel },
   { "Moire Pattern",   draw_style_moire },
   { "Outward Streaks", draw_style_streaks },
   { "Random Noise",    draw_style_noise },
};
