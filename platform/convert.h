/* The palette-to-pixel conversion every presenter shows its pictures
 * through: pure code, without any display.
 */
#ifndef LUMIDAISY_CONVERT_H
#define LUMIDAISY_CONVERT_H

#include <allegro.h>
#include <stddef.h>
#include <stdint.h>

/* palette_component_8:
 *  A palette component byte on the 0..255 scale: read as a signed byte,
 *  clamped to 0..63, then widened as the library widens it for a
 *  true-colour screen (so -1 shows as 0 and 64 as 255).
 */
int palette_component_8(unsigned char byte);

/* palette_to_xrgb:
 *  The 256 entries of pal as XRGB8888 pixels 0xFFRRGGBB (the unused byte
 *  set, for compositors that read it as alpha), components as
 *  palette_component_8 gives them.
 */
void palette_to_xrgb(const RGB *pal, uint32_t table[256]);

/* palette_blend_xrgb:
 *  The colours shown frac / one (0..one) of the way from the palette from
 *  to the palette to, at the display's precision: each component of both
 *  as palette_component_8 gives it (0..255), blended linearly and rounded
 *  half up, as XRGB8888 pixels 0xFFRRGGBB. frac 0 gives palette_to_xrgb
 *  of from, one that of to.
 */
void palette_blend_xrgb(const RGB *from, const RGB *to, int frac, int one, uint32_t table[256]);

/* The colours of one frame: what each of the 256 palette indices shows.
 * The loop makes one per frame and hands it to the presenter, which only
 * maps the picture's indices through it. */
struct frame_colours {
   uint32_t xrgb[256];   /* 0xFFRRGGBB, 8 bits a channel: what a display shows */
   RGB pal[256];         /* the frame on the library's 0..63 scale, clamped: for a
                          * display that takes only a 6-bit palette */
};

/* frame_colours_same:
 *  Whether a and b show the same colours on every display.
 */
bool frame_colours_same(const frame_colours *a, const frame_colours *b);

/* convert_8_to_32, convert_8_to_16, convert_8_to_8:
 *  w x h pixels of the 8-bit picture at src (rows src_stride bytes apart)
 *  through table into dst (rows dst_stride bytes apart) as 32-, 16- or
 *  8-bit pixels. Nothing is written outside the w x h pixels; w or h of 0
 *  or less writes nothing.
 */
void convert_8_to_32(const uint8_t *src, ptrdiff_t src_stride, void *dst, ptrdiff_t dst_stride,
                     int w, int h, const uint32_t table[256]);
void convert_8_to_16(const uint8_t *src, ptrdiff_t src_stride, void *dst, ptrdiff_t dst_stride,
                     int w, int h, const uint16_t table[256]);
void convert_8_to_8(const uint8_t *src, ptrdiff_t src_stride, void *dst, ptrdiff_t dst_stride,
                    int w, int h, const uint8_t table[256]);

/* convert_8_to_pixels:
 *  The conversion for pixels of bytes bytes (4, 3, 2 or 1) in the host's
 *  byte order, through table, which holds each index's pixel value (cut to
 *  the pixel's size; 3 bytes are its low three, lowest first on a
 *  little-endian host). 0 when converted; -1, nothing written, for another
 *  size.
 */
int convert_8_to_pixels(const uint8_t *src, ptrdiff_t src_stride, void *dst,
                        ptrdiff_t dst_stride, int w, int h, const unsigned long table[256],
                        int bytes);

/* convert_bitmap_xrgb:
 *  The whole of the 8-bit bmp through table (XRGB8888 pixels, as a frame's
 *  colours hold them) into dst, a w x h XRGB8888 picture of dst_stride
 *  bytes a row; bmp is cut to w x h, and the part of dst that bmp does not
 *  reach is left as it is.
 */
void convert_bitmap_xrgb(BITMAP *bmp, const uint32_t table[256], uint32_t *dst,
                         ptrdiff_t dst_stride, int w, int h);

/* bitmap_stride:
 *  The distance in bytes between two rows of a memory bitmap.
 */
ptrdiff_t bitmap_stride(BITMAP *bmp);

#endif
