/* The 8-bit picture through the palette into XRGB8888. */
#include "platform/wayland/convert.h"

/* component_6:
 *  A palette byte read as signed and clamped to the 0..63 scale.
 */
static int component_6(unsigned char c)
{
   int v = (signed char)c;
   return v < 0 ? 0 : (v > 63 ? 63 : v);
}

void _ld_wl_palette_to_xrgb(const RGB *pal, uint32_t table[256])
{
   for (int i = 0; i < 256; i++)
      table[i] = 0xFF000000u | ((uint32_t)_rgb_scale_6[component_6(pal[i].r)] << 16) |
                 ((uint32_t)_rgb_scale_6[component_6(pal[i].g)] << 8) |
                 (uint32_t)_rgb_scale_6[component_6(pal[i].b)];
}

void _ld_wl_convert(const uint8_t *src, ptrdiff_t src_stride, uint32_t *dst,
                    ptrdiff_t dst_stride, int w, int h, const uint32_t table[256])
{
   if (w <= 0 || h <= 0)
      return;
   for (int y = 0; y < h; y++) {
      const uint8_t *s = src + y * src_stride;
      uint32_t *d = (uint32_t *)((uint8_t *)dst + y * dst_stride);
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

void _ld_wl_convert_bitmap(BITMAP *bmp, const RGB *pal, uint32_t *dst,
                           ptrdiff_t dst_stride, int w, int h)
{
   uint32_t table[256];
   int cw = bmp->w < w ? bmp->w : w;
   int ch = bmp->h < h ? bmp->h : h;

   if (cw <= 0 || ch <= 0)
      return;
   _ld_wl_palette_to_xrgb(pal, table);
   /* rows of a memory bitmap are bmp->line[y]; their distance is constant */
   ptrdiff_t stride = ch > 1 ? bmp->line[1] - bmp->line[0] : 0;
   _ld_wl_convert(bmp->line[0], stride, dst, dst_stride, cw, ch, table);
}
