/* The conversion step of the Wayland saver: 8-bit picture through the
 * palette into XRGB8888 buffers, over a table of sizes and strides.
 */
#include "platform/wayland/buffer_size.h"
#include "platform/wayland/convert.h"
#include "scene/scene.h"
#include "tests/support/allegro_none.h"

#include <gtest/gtest.h>
#include <vector>

/* widened:
 *  A 0..63 component as a true-colour screen shows it, (c << 2) | (c >> 4).
 */
static uint32_t widened(int c)
{
   return (uint32_t)((c << 2) | (c >> 4));
}

static void test_palette(RGB *pal)
{
   for (int i = 0; i < 256; i++) {
      pal[i].r = (unsigned char)(i & 63);
      pal[i].g = (unsigned char)((i * 5) & 63);
      pal[i].b = (unsigned char)(63 - (i & 63));
      pal[i].filler = 0;
   }
}

TEST(WaylandConvert, TableWidensAndClampsEveryComponent)
{
   RGB pal[256];
   uint32_t table[256];

   test_palette(pal);
   pal[7].r = 255;   /* -1 as a signed byte: shows as 0 */
   pal[7].g = 64;    /* above the scale: shows as 63 */
   pal[7].b = 200;   /* negative: 0 */
   _ld_wl_palette_to_xrgb(pal, table);
   for (int i = 0; i < 256; i++) {
      if (i == 7)
         continue;
      ASSERT_EQ(table[i], 0xFF000000u | (widened(pal[i].r) << 16) | (widened(pal[i].g) << 8) |
                          widened(pal[i].b))
         << "entry " << i;
   }
   EXPECT_EQ(table[7], 0xFF00FF00u);
}

struct convert_case {
   int w, h;
   int src_pad;   /* bytes after each source row */
   int dst_pad;   /* pixels after each destination row */
};

class WaylandConvertSizes : public ::testing::TestWithParam<convert_case> {};

/* Every pixel is its index's colour, and nothing beside the w x h pixels
 * of the destination (row padding, the guard after it) changes. */
TEST_P(WaylandConvertSizes, EveryPixelItsColourAndNothingElse)
{
   const convert_case c = GetParam();
   const uint32_t guard = 0xDEADBEEFu;
   RGB pal[256];
   uint32_t table[256];
   int sstride = (c.w > 0 ? c.w : 0) + c.src_pad;
   int dstride_px = (c.w > 0 ? c.w : 0) + c.dst_pad;
   int rows = c.h > 0 ? c.h : 0;

   test_palette(pal);
   _ld_wl_palette_to_xrgb(pal, table);
   std::vector<uint8_t> src((size_t)sstride * rows + 1);
   for (int y = 0; y < rows; y++)
      for (int x = 0; x < sstride; x++)
         src[(size_t)y * sstride + x] = pattern_value(x, y, 3);
   std::vector<uint32_t> dst((size_t)dstride_px * rows + 16, guard);

   _ld_wl_convert(src.data(), sstride, dst.data(), (ptrdiff_t)dstride_px * 4, c.w, c.h, table);

   for (int y = 0; y < rows; y++)
      for (int x = 0; x < dstride_px; x++) {
         uint32_t got = dst[(size_t)y * dstride_px + x];
         if (x < c.w)
            ASSERT_EQ(got, table[src[(size_t)y * sstride + x]]) << "pixel " << x << "," << y;
         else
            ASSERT_EQ(got, guard) << "padding " << x << "," << y << " written";
      }
   for (size_t i = (size_t)dstride_px * rows; i < dst.size(); i++)
      ASSERT_EQ(dst[i], guard) << "written past the picture";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaylandConvertSizes, ::testing::Values(
   convert_case{ 1, 1, 0, 0 },
   convert_case{ 3, 2, 0, 0 },       /* narrower than one unrolled group */
   convert_case{ 4, 3, 0, 0 },
   convert_case{ 7, 5, 5, 3 },       /* a tail after the groups; both rows padded */
   convert_case{ 64, 9, 0, 1 },
   convert_case{ 333, 17, 11, 0 },
   convert_case{ 0, 5, 0, 2 },       /* empty: nothing written */
   convert_case{ 5, 0, 0, 2 },
   convert_case{ -3, 4, 0, 0 }
));

/* The step as the saver runs it: after k rotations every pixel shows the
 * colour of entry index + k (direction 1), wrapping from 255 to 0, and 256
 * rotations give the first picture back. */
TEST(WaylandConvert, RotatedPaletteWrapsRound)
{
   ASSERT_TRUE(init_allegro_none());
   BITMAP *bmp = create_bitmap_ex(8, 37, 11);
   ASSERT_NE(bmp, nullptr);
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         bmp->line[y][x] = (unsigned char)(250 + x + y);   /* runs over 255 into 0.. */

   direction = 1;
   test_palette(p);
   RGB start[256];
   memcpy(start, p, sizeof(start));
   uint32_t table[256];
   _ld_wl_palette_to_xrgb(start, table);

   std::vector<uint32_t> first(37 * 11), now(37 * 11);
   _ld_wl_convert_bitmap(bmp, p, first.data(), 37 * 4, 37, 11);
   for (int k = 1; k <= 256; k++) {
      ss_rotate();
      _ld_wl_convert_bitmap(bmp, p, now.data(), 37 * 4, 37, 11);
      for (int y = 0; y < 11; y++)
         for (int x = 0; x < 37; x++)
            ASSERT_EQ(now[y * 37 + x], table[(bmp->line[y][x] + k) & 255])
               << "step " << k << " pixel " << x << "," << y;
   }
   EXPECT_EQ(now, first);
   destroy_bitmap(bmp);
}

/* A picture larger than the buffer is cut to it; a smaller one leaves the
 * rest of the buffer as it was. */
TEST(WaylandConvert, BitmapIsCutToTheBuffer)
{
   ASSERT_TRUE(init_allegro_none());
   RGB pal[256];
   uint32_t table[256];
   test_palette(pal);
   _ld_wl_palette_to_xrgb(pal, table);

   BITMAP *big = create_bitmap_ex(8, 20, 10);
   BITMAP *part = create_sub_bitmap(big, 3, 2, 6, 4);
   ASSERT_NE(part, nullptr);
   fill_pattern(big, 1);

   std::vector<uint32_t> dst(8 * 5, 0x12345678u);
   _ld_wl_convert_bitmap(big, pal, dst.data(), 8 * 4, 8, 5);
   for (int y = 0; y < 5; y++)
      for (int x = 0; x < 8; x++)
         ASSERT_EQ(dst[y * 8 + x], table[big->line[y][x]]);

   std::fill(dst.begin(), dst.end(), 0x12345678u);
   _ld_wl_convert_bitmap(part, pal, dst.data(), 8 * 4, 8, 5);
   for (int y = 0; y < 5; y++)
      for (int x = 0; x < 8; x++) {
         if (x < 6 && y < 4)
            ASSERT_EQ(dst[y * 8 + x], table[big->line[y + 2][x + 3]]) << x << "," << y;
         else
            ASSERT_EQ(dst[y * 8 + x], 0x12345678u) << x << "," << y;
      }
   destroy_bitmap(part);
   destroy_bitmap(big);
}

/* The sizes of a buffer for a w x h output, checked before they become the
 * 32-bit sizes of a shared-memory pool: up to INT32_MAX bytes, not one
 * more. */
struct size_case {
   int w, h;
   bool ok;
   int32_t stride, size;
};

class WaylandBufferSize : public ::testing::TestWithParam<size_case> {};

TEST_P(WaylandBufferSize, FitsOrIsRefused)
{
   const size_case c = GetParam();
   int32_t stride = -7, size = -7;
   EXPECT_EQ(_ld_wl_buffer_size(c.w, c.h, &stride, &size), c.ok ? 0 : -1) << c.w << "x" << c.h;
   EXPECT_EQ(stride, c.ok ? c.stride : -7);
   EXPECT_EQ(size, c.ok ? c.size : -7);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaylandBufferSize, ::testing::Values(
   size_case{ 1, 1, true, 4, 4 },
   size_case{ 1920, 1080, true, 7680, 8294400 },
   size_case{ 16384, 11000, true, 65536, 720896000 },        /* 180 million pixels */
   size_case{ 13500, 13500, true, 54000, 729000000 },
   size_case{ 32768, 16383, true, 131072, 2147352576 },
   size_case{ 32768, 16384, false, 0, 0 },                   /* 2^31 bytes */
   size_case{ 1, 536870911, true, 4, 2147483644 },
   size_case{ 1, 536870912, false, 0, 0 },
   size_case{ 536870911, 1, true, 2147483644, 2147483644 },
   size_case{ 536870912, 1, false, 0, 0 },                   /* a row past INT32_MAX */
   size_case{ 2147483647, 2147483647, false, 0, 0 },
   size_case{ 0, 100, false, 0, 0 },
   size_case{ 100, 0, false, 0, 0 },
   size_case{ -4, 100, false, 0, 0 },
   size_case{ 100, -4, false, 0, 0 }
));
