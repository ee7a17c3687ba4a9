/* The palette-to-pixel conversion every presenter uses: 8-bit picture
 * through the palette into 32-, 16- and 8-bit pixels, over a table of
 * sizes and strides.
 */
#include "platform/convert.h"
#include "scene/scene.h"
#include "tests/support/allegro_none.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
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

TEST(Convert, TableWidensAndClampsEveryComponent)
{
   RGB pal[256];
   uint32_t table[256];

   test_palette(pal);
   pal[7].r = 255;   /* -1 as a signed byte: shows as 0 */
   pal[7].g = 64;    /* above the scale: shows as 63 */
   pal[7].b = 200;   /* negative: 0 */
   palette_to_xrgb(pal, table);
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

class ConvertSizes : public ::testing::TestWithParam<convert_case> {};

/* check_sizes:
 *  Converts a patterned picture of case c into pixels of type T with
 *  convert and checks that every pixel is its index's entry of table and
 *  that nothing beside the w x h pixels (row padding, the guard after the
 *  picture) changes.
 */
template <typename T, typename F>
static void check_sizes(const convert_case &c, const T *table, F convert)
{
   const T guard = (T)0xDEADBEEFu;
   int sstride = (c.w > 0 ? c.w : 0) + c.src_pad;
   int dstride_px = (c.w > 0 ? c.w : 0) + c.dst_pad;
   int rows = c.h > 0 ? c.h : 0;

   std::vector<uint8_t> src((size_t)sstride * rows + 1);
   for (int y = 0; y < rows; y++)
      for (int x = 0; x < sstride; x++)
         src[(size_t)y * sstride + x] = pattern_value(x, y, 3);
   std::vector<T> dst((size_t)dstride_px * rows + 16, guard);

   convert(src.data(), sstride, dst.data(), (ptrdiff_t)dstride_px * (ptrdiff_t)sizeof(T), c.w, c.h,
           table);

   for (int y = 0; y < rows; y++)
      for (int x = 0; x < dstride_px; x++) {
         T got = dst[(size_t)y * dstride_px + x];
         if (x < c.w)
            ASSERT_EQ(got, table[src[(size_t)y * sstride + x]]) << "pixel " << x << "," << y;
         else
            ASSERT_EQ(got, guard) << "padding " << x << "," << y << " written";
      }
   for (size_t i = (size_t)dstride_px * rows; i < dst.size(); i++)
      ASSERT_EQ(dst[i], guard) << "written past the picture";
}

/* Every pixel is its index's colour, and nothing beside the w x h pixels
 * of the destination changes, for every pixel size. */
TEST_P(ConvertSizes, EveryPixelItsColourAndNothingElse)
{
   const convert_case c = GetParam();
   RGB pal[256];
   uint32_t table32[256];
   uint16_t table16[256];
   uint8_t table8[256];

   test_palette(pal);
   palette_to_xrgb(pal, table32);
   for (int i = 0; i < 256; i++) {
      table16[i] = (uint16_t)(table32[i] * 2654435761u >> 7);
      table8[i] = (uint8_t)(255 - i);
   }
   {
      SCOPED_TRACE("32-bit");
      check_sizes(c, table32, convert_8_to_32);
   }
   {
      SCOPED_TRACE("16-bit");
      check_sizes(c, table16, convert_8_to_16);
   }
   {
      SCOPED_TRACE("8-bit");
      check_sizes(c, table8, convert_8_to_8);
   }

   /* the same through the conversion chosen by pixel size */
   unsigned long wide32[256], wide16[256], wide8[256];
   for (int i = 0; i < 256; i++) {
      wide32[i] = table32[i];
      wide16[i] = table16[i] | 0xABCD0000ul;   /* bits beyond the pixel are cut */
      wide8[i] = table8[i] | 0x1200ul;
   }
   struct {
      const char *name;
      const unsigned long *wide;
      int bytes;
   } sized[] = { { "by size, 4 bytes", wide32, 4 }, { "by size, 2 bytes", wide16, 2 },
                 { "by size, 1 byte", wide8, 1 } };
   for (const auto &z : sized) {
      SCOPED_TRACE(z.name);
      auto by_size = [&](const uint8_t *src, ptrdiff_t ss, void *dst, ptrdiff_t ds, int w, int h,
                         const void *) {
         EXPECT_EQ(convert_8_to_pixels(src, ss, dst, ds, w, h, z.wide, z.bytes), 0);
      };
      if (z.bytes == 4)
         check_sizes(c, table32, by_size);
      else if (z.bytes == 2)
         check_sizes(c, table16, by_size);
      else
         check_sizes(c, table8, by_size);
   }
}

/* Three-byte pixels (a 24-bit screen): each the low three bytes of its
 * index's value, lowest first, and nothing beside the w x h pixels. */
TEST(Convert, ThreeBytePixelsAreTheLowBytes)
{
   unsigned long table[256];
   const int w = 7, h = 5, sstride = 9, dstride = w * 3 + 4;
   uint8_t src[sstride * h];
   std::vector<uint8_t> dst((size_t)dstride * h + 8, 0x5A);

   for (int i = 0; i < 256; i++)
      table[i] = 0xEE000000ul | (unsigned long)(i * 0x010305);
   for (int i = 0; i < sstride * h; i++)
      src[i] = (uint8_t)(i * 37 + 11);
   ASSERT_EQ(convert_8_to_pixels(src, sstride, dst.data(), dstride, w, h, table, 3), 0);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < dstride; x++) {
         uint8_t got = dst[(size_t)y * dstride + x];
         if (x >= w * 3) {
            ASSERT_EQ(got, 0x5A) << "padding " << x << "," << y << " written";
            continue;
         }
         unsigned long v = table[src[y * sstride + x / 3]];
         ASSERT_EQ(got, (uint8_t)(v >> (8 * (x % 3)))) << "byte " << x << "," << y;
      }
   for (size_t i = (size_t)dstride * h; i < dst.size(); i++)
      ASSERT_EQ(dst[i], 0x5A) << "written past the picture";
}

/* Pixel sizes it has no conversion for are refused, nothing written. */
TEST(Convert, OtherPixelSizesAreRefused)
{
   unsigned long table[256];
   uint8_t src[6] = { 1, 2, 3, 4, 5, 6 };
   uint8_t dst[32];

   for (int i = 0; i < 256; i++)
      table[i] = 0x010203ul * (unsigned long)i;
   for (int bytes : { 0, 5, 8 }) {
      memset(dst, 0x5A, sizeof(dst));
      EXPECT_EQ(convert_8_to_pixels(src, 3, dst, 9, 3, 2, table, bytes), -1) << bytes;
      for (uint8_t d : dst)
         ASSERT_EQ(d, 0x5A) << "written for " << bytes << " bytes";
   }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConvertSizes, ::testing::Values(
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

/* The colours between two steps at the display's precision: entry 5 of a
 * palette blended frac / BLEND_ONE of the way to its next step (from the
 * entry above for direction 1, below for any other), each component
 * clamped to 0..63 and widened as shown, blended linearly and rounded half
 * up; red carries the case, green and blue stay 0 and 63. The values in
 * the table are worked out by hand from the widened ends (10 shows as 40,
 * 11 as 44, 20 as 81, 40 as 162, 63 as 255).
 */
TEST(Blend, ColoursAtTheDisplaysPrecision)
{
   struct { int direction, frac; unsigned char a, b; int expected; } cases[] = {
      { 1, 0,         10, 20, 40 },
      { 1, BLEND_ONE, 10, 20, 81 },
      { 1, 128,       10, 20, 61 },    /* 60.5 rounds up */
      { 1, 64,        10, 11, 41 },    /* four levels between two 6-bit ones */
      { 1, 128,       10, 11, 42 },
      { 1, 192,       10, 11, 43 },
      { 1, 1,         0,  63, 1 },     /* 0.996 */
      { 1, 255,       0,  63, 254 },   /* 254.004 */
      { 1, 64,        63, 0,  191 },   /* falling: 191.25 */
      { 1, 128,       255, 64, 128 },  /* -1 shows as 0, 64 as 63: 127.5 */
      { 1, 128,       200, 130, 0 },   /* both below 0 as signed bytes */
      { 1, 64,        100, 200, 191 }, /* 100 shows as 63, 200 as 0 */
      { 0, 128,       10, 20, 61 },    /* the other way: from the entry below */
      { 7, 64,        40, 0, 122 },    /* 121.5 rounds up */
   };
   for (const auto &c : cases) {
      PALETTE pal, next, before;
      uint32_t table[256];
      memset(pal, 0, sizeof(pal));
      for (int i = 0; i < 256; i++)
         pal[i].b = 63;
      direction = c.direction;
      int from = (c.direction == 1) ? 6 : 4;   /* where entry 5's next colour comes from */
      pal[5].r = c.a;
      pal[from].r = c.b;
      memcpy(before, pal, sizeof(pal));
      next_step(pal, next);
      palette_blend_xrgb(pal, next, c.frac, BLEND_ONE, table);
      SCOPED_TRACE("direction " + std::to_string(c.direction) + " frac " + std::to_string(c.frac) +
                   " from " + std::to_string(c.a) + " to " + std::to_string(c.b));
      EXPECT_EQ(table[5], 0xFF0000FFu | ((uint32_t)c.expected << 16));
      EXPECT_EQ(memcmp(pal, before, sizeof(pal)), 0);
   }
}

/* The ends of the blend are the two steps as they show without it. */
TEST(Blend, EndsAreTheStepsThemselves)
{
   RGB pal[256];
   uint32_t got[256], expected[256];
   test_palette(pal);
   pal[9].r = 255;
   pal[9].g = 70;
   for (int d : { 1, 0 }) {
      PALETTE next;
      direction = d;
      next_step(pal, next);
      palette_blend_xrgb(pal, next, 0, BLEND_ONE, got);
      palette_to_xrgb(pal, expected);
      EXPECT_EQ(memcmp(got, expected, sizeof(got)), 0) << "direction " << d;
      palette_blend_xrgb(pal, next, BLEND_ONE, BLEND_ONE, got);
      memcpy(p, pal, sizeof(PALETTE));
      ss_rotate();
      palette_to_xrgb(p, expected);
      EXPECT_EQ(memcmp(got, expected, sizeof(got)), 0) << "direction " << d;
   }
}

/* The step as the saver runs it: after k rotations every pixel shows the
 * colour of entry index + k (direction 1), wrapping from 255 to 0, and 256
 * rotations give the first picture back. */
TEST(Convert, RotatedPaletteWrapsRound)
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
   palette_to_xrgb(start, table);

   std::vector<uint32_t> first(37 * 11), now(37 * 11);
   uint32_t shown[256];
   palette_to_xrgb(p, shown);
   convert_bitmap_xrgb(bmp, shown, first.data(), 37 * 4, 37, 11);
   for (int k = 1; k <= 256; k++) {
      ss_rotate();
      palette_to_xrgb(p, shown);
      convert_bitmap_xrgb(bmp, shown, now.data(), 37 * 4, 37, 11);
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
TEST(Convert, BitmapIsCutToTheBuffer)
{
   ASSERT_TRUE(init_allegro_none());
   RGB pal[256];
   uint32_t table[256];
   test_palette(pal);
   palette_to_xrgb(pal, table);

   BITMAP *big = create_bitmap_ex(8, 20, 10);
   BITMAP *part = create_sub_bitmap(big, 3, 2, 6, 4);
   ASSERT_NE(part, nullptr);
   fill_pattern(big, 1);

   std::vector<uint32_t> dst(8 * 5, 0x12345678u);
   convert_bitmap_xrgb(big, table, dst.data(), 8 * 4, 8, 5);
   for (int y = 0; y < 5; y++)
      for (int x = 0; x < 8; x++)
         ASSERT_EQ(dst[y * 8 + x], table[big->line[y][x]]);

   std::fill(dst.begin(), dst.end(), 0x12345678u);
   convert_bitmap_xrgb(part, table, dst.data(), 8 * 4, 8, 5);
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
