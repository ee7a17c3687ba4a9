/* The 8-bit picture through the palette into a display's pixels. */
#include "platform/convert.h"

/* component_6:
 *  A palette byte read as signed and clamped to the 0..63 scale.
 */
static int component_6(unsigned char byte)
{
   int v = (signed char)byte;
   return v < 0 ? 0 : (v > 63 ? 63 : v);
}

int palette_component_8(unsigned char byte)
{
   return _rgb_scale_6[component_6(byte)];
}

void palette_clamp(const RGB *src, RGB *dst)
{
   for (int i = 0; i < PAL_SIZE; i++) {
      dst[i].r = (unsigned char)component_6(src[i].r);
      dst[i].g = (unsigned char)component_6(src[i].g);
      dst[i].b = (unsigned char)component_6(src[i].b);
      dst[i].filler = 0;
   }
}

void palette_to_xrgb(const RGB *pal, uint32_t table[256])
{
   for (int i = 0; i < 256; i++)
      table[i] = 0xFF000000u | ((uint32_t)palette_component_8(pal[i].r) << 16) |
                 ((uint32_t)palette_component_8(pal[i].g) << 8) |
                 (uint32_t)palette_component_8(pal[i].b);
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

int convert_8_to_pixels(const uint8_t *src, ptrdiff_t src_stride, void *dst,
                        ptrdiff_t dst_stride, int w, int h, const unsigned long table[256],
                        int bytes)
{
   if (bytes == 4) {
      uint32_t t[256];
      for (int i = 0; i < 256; i++)
         t[i] = (uint32_t)table[i];
      convert_8_to_32(src, src_stride, dst, dst_stride, w, h, t);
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
      return -1;
   }
   return 0;
}

ptrdiff_t bitmap_stride(BITMAP *bmp)
{
   /* rows of a memory bitmap are bmp->line[y]; their distance is constant */
   return bmp->h > 1 ? bmp->line[1] - bmp->line[0] : 0;
}

void convert_bitmap_xrgb(BITMAP *bmp, const RGB *pal, uint32_t *dst, ptrdiff_t dst_stride,
                         int w, int h)
{
   uint32_t table[256];
   int cw = bmp->w < w ? bmp->w : w;
   int ch = bmp->h < h ? bmp->h : h;

   if (cw <= 0 || ch <= 0)
      return;
   palette_to_xrgb(pal, table);
   convert_8_to_32(bmp->line[0], bitmap_stride(bmp), dst, dst_stride, cw, ch, table);
}
