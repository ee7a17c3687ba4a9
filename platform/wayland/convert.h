/* Turning the 8-bit picture into the 32-bit pixels a compositor shows.
 * Only platform/ and the tests include this header.
 */
#ifndef LUMIDAISY_WL_CONVERT_H
#define LUMIDAISY_WL_CONVERT_H

#include <allegro.h>
#include <stddef.h>
#include <stdint.h>

/* _ld_wl_palette_to_xrgb:
 *  The 256 entries of pal as XRGB8888 pixels (0xFFRRGGBB: the unused byte
 *  set, as compositors that read it as alpha want it): each component byte
 *  read as signed and clamped to 0..63, then widened to 0..255 as the
 *  library widens it for a true-colour screen.
 */
void _ld_wl_palette_to_xrgb(const RGB *pal, uint32_t table[256]);

/* _ld_wl_convert:
 *  w x h pixels of the 8-bit picture at src (rows src_stride bytes apart)
 *  through table into dst (rows dst_stride bytes apart, a multiple of 4).
 *  Nothing is written outside the w x h pixels; w or h of 0 or less writes
 *  nothing.
 */
void _ld_wl_convert(const uint8_t *src, ptrdiff_t src_stride, uint32_t *dst,
                    ptrdiff_t dst_stride, int w, int h, const uint32_t table[256]);

/* _ld_wl_convert_bitmap:
 *  The whole of the 8-bit bmp through pal into dst, a w x h picture of
 *  dst_stride bytes a row; bmp is cut to w x h, and the part of dst that
 *  bmp does not reach is left as it is.
 */
void _ld_wl_convert_bitmap(BITMAP *bmp, const RGB *pal, uint32_t *dst,
                           ptrdiff_t dst_stride, int w, int h);

#endif
