/* The peace symbol overlay. Not drawn yet. */
#include "scene/styles.h"

void draw_image_peace(BITMAP *) {}
