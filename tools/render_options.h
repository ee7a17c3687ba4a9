/* Command-line options of lumidaisy-render. */
#ifndef LUMIDAISY_RENDER_OPTIONS_H
#define LUMIDAISY_RENDER_OPTIONS_H

#include "settings/config.h"

#include <stdio.h>

#define RENDER_MAX_SIDE 32768
#define RENDER_MAX_AREA (1L << 28)

struct render_color {
   int set;
   int r, g, b;          /* as given; stored as their low bytes */
};

struct render_options {
   int w, h;                 /* picture size, 1024 x 768 by default */
   const char *out;          /* the BMP to write */
   const char *palette_out;  /* the raw palette to write, or NULL */
   int fill;                 /* index the picture holds before drawing */
   long steps;               /* rotations after building */
   int seeded;
   unsigned int seed;

   /* Settings overrides; each applies only when its flag is set. */
   int set_style, style;
   int set_image, image;
   int set_direction, direction;
   int set_image_direction, image_direction;
   int set_emboss_distance, emboss_distance;
   int set_moire_steps, moire_steps;
   int set_total_colors, total_colors;
   render_color color[DEFAULT_COLORS];
};

enum { RENDER_PARSE_OK, RENDER_PARSE_HELP, RENDER_PARSE_ERROR };

/* parse_render_options:
 *  Fills *opt from the arguments. Returns RENDER_PARSE_OK, RENDER_PARSE_HELP
 *  for --help, or RENDER_PARSE_ERROR with a one-line reason in err.
 */
int parse_render_options(int argc, char **argv, render_options *opt,
                         char *err, int err_size);

/* apply_render_options:
 *  Overrides the settings record with the options given, repairing style,
 *  image and total_colors as loading the configuration does.
 */
void apply_render_options(const render_options *opt);

/* print_render_usage:
 *  Writes the usage text to f.
 */
void print_render_usage(FILE *f);

#endif
