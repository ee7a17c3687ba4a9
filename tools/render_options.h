/* Command-line options of lumidaisy-render. */
#ifndef LUMIDAISY_RENDER_OPTIONS_H
#define LUMIDAISY_RENDER_OPTIONS_H

#include "settings/flags.h"

#include <stdio.h>

#define RENDER_MAX_SIDE 32768
#define RENDER_MAX_AREA (1L << 28)

struct render_options {
   int w, h;                 /* picture size, 1024 x 768 by default */
   const char *out;          /* the BMP (or with loop, the GIF) to write */
   const char *palette_out;  /* the raw palette to write, or NULL */
   int fill;                 /* index the picture holds before drawing */
   long steps;               /* rotations after building */
   bool seeded;
   unsigned int seed;
   bool loop;                /* write the palette cycle as a looping GIF */
   int frames;               /* frames of the loop, a divisor of 256; 64 by default */
   bool frames_given;

   settings_flags settings;  /* overrides of the settings record */
};

enum { RENDER_PARSE_OK, RENDER_PARSE_HELP, RENDER_PARSE_ERROR };

/* parse_render_options:
 *  Fills *opt from the arguments. Returns RENDER_PARSE_OK, RENDER_PARSE_HELP
 *  for --help, or RENDER_PARSE_ERROR with a one-line reason in err.
 */
int parse_render_options(int argc, char **argv, render_options *opt,
                         char *err, int err_size);

/* apply_render_options:
 *  Overrides the settings record with the settings flags given, repaired
 *  as loading the configuration does.
 */
void apply_render_options(const render_options *opt);

/* print_render_usage:
 *  Writes the usage text to f.
 */
void print_render_usage(FILE *f);

#endif
