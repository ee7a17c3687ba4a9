/* An 8-bit top-down DIB section in a memory DC, whose colour table is the
 * palette: how the windows of our own show the program's pictures on
 * Windows (the spanning window, the preview's). Only platform/win32
 * includes this header.
 */
#ifndef LUMIDAISY_WIN32_DIB_H
#define LUMIDAISY_WIN32_DIB_H

#include "platform/winapi.h"

#include <stdint.h>

struct dib8 {
   HDC dc;              /* a memory DC holding the section; NULL: none */
   HBITMAP dib, old;
   unsigned char *bits;
   int w, h, pitch;
};

/* dib8_make: the w x h section and its memory DC into d (freed first when
 * it has one). 0 on success; -1, d empty, when it cannot be made. */
int dib8_make(dib8 *d, int w, int h);

/* dib8_picture: the whole of bmp (8-bit) at (0, 0), cut to the section. */
void dib8_picture(dib8 *d, BITMAP *bmp);

/* dib8_colours: a frame's colours (256 XRGB8888) as the colour table. */
void dib8_colours(dib8 *d, const uint32_t *xrgb);

/* dib8_put: the whole section onto dc at (0, 0). */
void dib8_put(const dib8 *d, HDC dc);

/* dib8_free: frees the section and its DC; d empty after. */
void dib8_free(dib8 *d);

#endif
