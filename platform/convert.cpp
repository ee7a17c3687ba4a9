/* The 8-bit picture through the palette into a display's pixels. */
#include "platform/convert.h"

#include <string.h>

/* component_6:
 *  A palette byte read as signed and clamped to the 0..63 scale.
 */
static int component_6(unsigned char byte)
{
   // Casting to signed char turns bytes 128..255 negative, so they clamp to 0. For example, 0xC0
   // reads as -64 and gives 0, and 100 gives 63.
   int v = (signed char)byte;
   return v < 0 ? 0 : (v > 63 ? 63 : v);
}

int palette_component_8(unsigned char byte)
{
   // The clamped 0..63 value indexes the library's _rgb_scale_6, which the header says widens it
   // to 0..255.
   return _rgb_scale_6[component_6(byte)];
}

void palette_blend_xrgb(const RGB *from, const RGB *to, int frac, int one, uint32_t table[256])
{
   for (int i = 0; i < 256; i++) {
      const unsigned char a[3] = { from[i].r, from[i].g, from[i].b };
      const unsigned char b[3] = { to[i].r, to[i].g, to[i].b };
      // Starting at 0xFF and shifting in three components leaves that byte on top: 0xFF, then
      // 0xFFRR, 0xFFRRGG, 0xFFRRGGBB.
      uint32_t c = 0xFFu;
      for (int k = 0; k < 3; k++) {
         // A weighted average, rounded half up by adding one / 2. For example, from 0 to 255 at
         // frac 1, one 2 gives (0 + 255 + 1) / 2 = 128. one must not be 0, and frac within 0..one
         // keeps v in 0..255, inside its byte.
         int v = (palette_component_8(a[k]) * (one - frac) + palette_component_8(b[k]) * frac +
                  one / 2) / one;
         c = (c << 8) | (uint32_t)v;
      }
      table[i] = c;
   }
}

void palette_to_xrgb(const RGB *pal, uint32_t table[256])
{
   // frac 0 with one 1 gives (c * 1 + 0 + 0) / 1 = c, the palette's own colours unblended.
   palette_blend_xrgb(pal, pal, 0, 1, table);
}

bool frame_colours_same(const frame_colours *a, const frame_colours *b)
{
   // Byte-wise comparison, so the frames match only when the pixel table and every byte of each
   // RGB entry both agree.
   return memcmp(a->xrgb, b->xrgb, sizeof(a->xrgb)) == 0 &&
          memcmp(a->pal, b->pal, sizeof(a->pal)) == 0;
}

/* host_little_endian:
 *  Non-zero on a host that keeps the lowest byte first.
 */
static int host_little_endian(void)
{
   const uint16_t probe = 1;
   // Reads the first byte in memory of the value 1: 1 when the low byte comes first, 0 otherwise.
   return *(const unsigned char *)&probe;
}

/* convert_rows:
 *  The one loop of the conversions, for pixels of type T.
 */
template <typename T>
static void convert_rows(const uint8_t *src, ptrdiff_t src_stride, void *dst,
                         ptrdiff_t dst_stride, int w, int h, const T *table)
{
   if (w <= 0 || h <= 0)
      return;
   for (int y = 0; y < h; y++) {
      const uint8_t *s = src + y * src_stride;
      T *d = (T *)((uint8_t *)dst + y * dst_stride);
      int x = 0;
      // Four pixels a step; the loop below finishes the remaining 0..3. For w = 10, the blocks
      // start at 0 and 4, then 8 and 9 go singly.
      for (; x + 4 <= w; x += 4) {
         d[x] = table[s[x]];
         d[x + 1] = table[s[x + 1]];
         d[x + 2] = table[s[x + 2]];
         d[x + 3] = table[s[x + 3]];
      }
      for (; x < w; x++)
         d[x] = table[s[x]];
   }
}

void convert_8_to_32(const uint8_t *src, ptrdiff_t src_stride, void *dst, ptrdiff_t dst_stride,
                     int w, int h, const uint32_t table[256])
{
   convert_rows(src, src_stride, dst, dst_stride, w, h, table);
}

void convert_8_to_16(const uint8_t *src, ptrdiff_t src_stride, void *dst, ptrdiff_t dst_stride,
                     int w, int h, const uint16_t table[256])
{
   convert_rows(src, src_stride, dst, dst_stride, w, h, table);
}

void convert_8_to_8(const uint8_t *src, ptrdiff_t src_stride, void *dst, ptrdiff_t dst_stride,
                    int w, int h, const uint8_t table[256])
{
   convert_rows(src, src_stride, dst, dst_stride, w, h, table);
}

/* convert_8_to_24:
 *  The conversion into 3-byte pixels, each the low three bytes of its
 *  table value in the host's byte order.
 */
static void convert_8_to_24(const uint8_t *src, ptrdiff_t src_stride, void *dst,
                            ptrdiff_t dst_stride, int w, int h, const uint32_t table[256])
{
   // 0x00RRGGBB lies in memory as BB GG RR 00 on a little-endian host and as 00 RR GG BB
   // otherwise, so the three colour bytes start at offset 0 or 1.
   const int low = host_little_endian() ? 0 : 1;   /* where the low three bytes begin */

   if (w <= 0 || h <= 0)
      return;
   for (int y = 0; y < h; y++) {
      const uint8_t *s = src + y * src_stride;
      uint8_t *d = (uint8_t *)dst + y * dst_stride;
      for (int x = 0; x < w; x++)
         memcpy(d + 3 * x, (const uint8_t *)&table[s[x]] + low, 3);
   }
}

int convert_8_to_pixels(const uint8_t *src, ptrdiff_t src_stride, void *dst,
                        ptrdiff_t dst_stride, int w, int h, const unsigned long table[256],
                        int bytes)
{
   if (bytes == 4) {
      // The unsigned long entries are cut into a table of the pixel's own width, so each loop
      // reads entries of the size it writes.
      uint32_t t[256];
      for (int i = 0; i < 256; i++)
         t[i] = (uint32_t)table[i];
      convert_8_to_32(src, src_stride, dst, dst_stride, w, h, t);
   }
   else if (bytes == 3) {
      uint32_t t[256];
      for (int i = 0; i < 256; i++)
         t[i] = (uint32_t)table[i];
      convert_8_to_24(src, src_stride, dst, dst_stride, w, h, t);
   }
   else if (bytes == 2) {
      uint16_t t[256];
      for (int i = 0; i < 256; i++)
         t[i] = (uint16_t)table[i];
      convert_8_to_16(src, src_stride, dst, dst_stride, w, h, t);
   }
   else if (bytes == 1) {
      uint8_t t[256];
      for (int i = 0; i < 256; i++)
         t[i] = (uint8_t)table[i];
      convert_8_to_8(src, src_stride, dst, dst_stride, w, h, t);
   }
   else {
      // An unknown size returns before anything is written.
      return -1;
   }
   return 0;
}

// A one-row bitmap has no line[1]; its 0 stride does no harm, since only row 0 is read.
ptrdiff_t bitmap_stride(BITMAP *bmp)
{
   /* rows of a memory bitmap are bmp->line[y]; their distance is constant */
   return bmp->h > 1 ? bmp->line[1] - bmp->line[0] : 0;
}

void convert_bitmap_xrgb(BITMAP *bmp, const uint32_t table[256], uint32_t *dst,
                         ptrdiff_t dst_stride, int w, int h)
{
   // Clipping to the smaller of the bitmap and the destination overruns neither. A 640x480 bitmap
   // into 800x600 fills 640x480 and leaves the rest as it was.
   int cw = bmp->w < w ? bmp->w : w;
   int ch = bmp->h < h ? bmp->h : h;

   if (cw <= 0 || ch <= 0)
      return;
   // Reads every row from line[0] at a fixed stride, so the bitmap's rows must be evenly spaced.
   convert_8_to_32(bmp->line[0], bitmap_stride(bmp), dst, dst_stride, cw, ch, table);
}
