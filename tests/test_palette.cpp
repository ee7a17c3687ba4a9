/* The closed gradient, the clamping of raw palette bytes, and the
 * palette-cycling step.
 */
#include "scene/scene.h"
#include "support/allegro_none.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <string>

namespace {

const RGB default_colors[8] = {
   { 31, 0, 63, 0 }, { 0, 0, 63, 0 }, { 0, 63, 63, 0 }, { 0, 63, 0, 0 },
   { 63, 63, 0, 0 }, { 63, 31, 0, 0 }, { 63, 0, 0, 0 }, { 63, 0, 63, 0 },
};

/* Default colour table, slots 8..31 black, n slots, and a palette full of
 * a byte that no default gradient can produce.
 */
void setup_gradient(int n)
{
   memset(color, 0, sizeof(color));
   memcpy(color, default_colors, sizeof(default_colors));
   total_colors = n;
   memset(p, 0x80, sizeof(PALETTE));
}

struct entry_case {
   int n;
   int index;
   int r, g, b;   /* raw bytes */
};

const entry_case entry_cases[] = {
   /* n = 8: W = 32, no overlaps */
   { 8,   0, 31,  0, 63 }, { 8,   1, 30,  0, 63 }, { 8,   2, 29,  0, 63 },
   { 8,  31,  0,  0, 63 }, { 8,  32,  0,  0, 63 }, { 8,  33,  0,  1, 63 },
   { 8,  34,  0,  3, 63 }, { 8,  64,  0, 63, 63 }, { 8,  65,  0, 63, 61 },
   { 8, 255, 32,  0, 63 },
   /* n = 3: entries 85 and 170 shared, the later segment's value stands */
   { 3,  85,  0,  0, 63 }, { 3, 170,  0, 63, 63 }, { 3, 255, 30,  0, 63 },
   /* n = 7: shared entries; 109's red extrapolates to -1, stored as 255 */
   { 7,  36,  0,  0, 63 }, { 7,  73,  0, 63, 63 }, { 7, 109, 255, 63,  0 },
   { 7, 146, 63, 63,  0 }, { 7, 182, 63, 31,  0 }, { 7, 219, 63,  0,  0 },
   { 7, 255, 31,  0, 61 },
   /* n = 32: slots 8..31 black */
   { 32, 56, 63,  0, 63 }, { 32, 63,  7,  0,  7 }, { 32, 248, 0,  0,  0 },
   { 32, 255, 27, 0, 55 },
};

TEST(Gradient, WorkedValues)
{
   for (const entry_case &c : entry_cases) {
      setup_gradient(c.n);
      build_palette();
      EXPECT_EQ(p[c.index].r, c.r) << "n " << c.n << " entry " << c.index;
      EXPECT_EQ(p[c.index].g, c.g) << "n " << c.n << " entry " << c.index;
      EXPECT_EQ(p[c.index].b, c.b) << "n " << c.n << " entry " << c.index;
   }
}

TEST(Gradient, ThirtyTwoSlotsLeaveTheBlackMiddleBlack)
{
   setup_gradient(32);
   build_palette();
   for (int i = 64; i <= 247; i++) {
      EXPECT_EQ(p[i].r, 0) << "entry " << i;
      EXPECT_EQ(p[i].g, 0) << "entry " << i;
      EXPECT_EQ(p[i].b, 0) << "entry " << i;
   }
   /* 56..63 fade monotonically from slot 7 towards black */
   for (int i = 57; i <= 63; i++)
      EXPECT_LT(p[i].r, p[i - 1].r) << "entry " << i;
}

TEST(Gradient, EveryCountWritesAllEntriesAndNeverTheFiller)
{
   for (int n = 3; n <= 32; n++) {
      setup_gradient(n);
      for (int i = 0; i < PAL_SIZE; i++)
         p[i].filler = 0x5A;
      build_palette();
      for (int i = 0; i < PAL_SIZE; i++) {
         /* default colours give components 0..63, or -1 (255) where a
          * segment start is extrapolated; 0x80 means "never written" */
         EXPECT_NE(p[i].r, 0x80) << "n " << n << " entry " << i;
         EXPECT_NE(p[i].g, 0x80) << "n " << n << " entry " << i;
         EXPECT_NE(p[i].b, 0x80) << "n " << n << " entry " << i;
         EXPECT_EQ(p[i].filler, 0x5A) << "n " << n << " entry " << i;
      }
   }
}

TEST(Gradient, SegmentsMeetAtTheirSlots)
{
   /* where i x W is whole, entry i x W is exactly slot i */
   const int counts[] = { 4, 8, 16, 32 };
   for (int n : counts) {
      setup_gradient(n);
      build_palette();
      int width = 256 / n;
      for (int i = 0; i < n; i++) {
         EXPECT_EQ(p[i * width].r, color[i].r) << "n " << n << " slot " << i;
         EXPECT_EQ(p[i * width].g, color[i].g) << "n " << n << " slot " << i;
         EXPECT_EQ(p[i * width].b, color[i].b) << "n " << n << " slot " << i;
      }
   }
}

TEST(Clamp, SignedBytesOntoTheLibraryScale)
{
   struct { unsigned char in; unsigned char out; } cases[] = {
      { 0, 0 }, { 1, 1 }, { 63, 63 }, { 64, 63 }, { 127, 63 },
      { 128, 0 }, { 200, 0 }, { 255, 0 },
   };
   PALETTE src, dst;
   memset(src, 0, sizeof(src));
   memset(dst, 0x77, sizeof(dst));
   int i = 0;
   for (const auto &c : cases) {
      src[i].r = c.in;
      src[i + 1].g = c.in;
      src[i + 2].b = c.in;
      src[i].filler = 9;
      i += 3;
   }
   clamp_palette(src, dst);
   i = 0;
   for (const auto &c : cases) {
      EXPECT_EQ(dst[i].r, c.out) << "byte " << (int)c.in;
      EXPECT_EQ(dst[i + 1].g, c.out) << "byte " << (int)c.in;
      EXPECT_EQ(dst[i + 2].b, c.out) << "byte " << (int)c.in;
      EXPECT_EQ(dst[i].filler, 0);
      i += 3;
   }
   /* the source is left as it was */
   EXPECT_EQ(src[3 * 7].r, 255);
}

/* A palette whose 256 entries all differ in every byte. */
void distinct_palette(PALETTE pal)
{
   for (int i = 0; i < PAL_SIZE; i++) {
      pal[i].r = (unsigned char)i;
      pal[i].g = (unsigned char)(255 - i);
      pal[i].b = (unsigned char)(i * 7 + 3);
      pal[i].filler = (unsigned char)(i ^ 0x55);
   }
}

bool same_entry(const RGB &a, const RGB &b)
{
   return a.r == b.r && a.g == b.g && a.b == b.b && a.filler == b.filler;
}

TEST(Rotate, OneStepEachWay)
{
   struct { int direction; int shift; } cases[] = {
      { 1, -1 },        /* towards lower indices */
      { 0, +1 },        /* every other value: towards higher indices */
      { 2, +1 },
      { -1, +1 },
      { INT_MIN, +1 },
   };
   PALETTE before;
   distinct_palette(before);
   for (const auto &c : cases) {
      memcpy(p, before, sizeof(PALETTE));
      direction = c.direction;
      ss_rotate();
      for (int i = 0; i < PAL_SIZE; i++) {
         int from = (i - c.shift + 256) % 256;
         EXPECT_TRUE(same_entry(p[i], before[from]))
            << "direction " << c.direction << " entry " << i;
      }
   }
}

TEST(Rotate, DefaultGradientFirstStep)
{
   setup_gradient(8);
   build_palette();
   direction = 1;
   ss_rotate();
   EXPECT_TRUE(p[0].r == 30 && p[0].g == 0 && p[0].b == 63);
   EXPECT_TRUE(p[255].r == 31 && p[255].g == 0 && p[255].b == 63);

   build_palette();
   direction = 0;
   ss_rotate();
   EXPECT_TRUE(p[0].r == 32 && p[0].g == 0 && p[0].b == 63);
   EXPECT_TRUE(p[1].r == 31 && p[1].g == 0 && p[1].b == 63);
}

TEST(Rotate, TwoHundredFiftySixStepsRestoreThePalette)
{
   PALETTE before;
   distinct_palette(before);
   for (int d : { 1, 0, 7 }) {
      memcpy(p, before, sizeof(PALETTE));
      direction = d;
      for (int i = 0; i < 255; i++)
         ss_rotate();
      EXPECT_NE(memcmp(p, before, sizeof(PALETTE)), 0) << "direction " << d;
      ss_rotate();
      EXPECT_EQ(memcmp(p, before, sizeof(PALETTE)), 0) << "direction " << d;
   }
}

/* Between two steps: each component of both clamped as shown, blended
 * linearly and rounded half up; the ends are the two steps themselves,
 * and the palette blended from is left alone.
 */
TEST(Blend, LinearBetweenAStepAndTheNext)
{
   struct { int direction, frac; unsigned char a, b, expected; } cases[] = {
      { 1, 0,         10, 20, 10 },
      { 1, BLEND_ONE, 10, 20, 20 },
      { 1, 128,       10, 20, 15 },
      { 1, 128,       10, 13, 12 },    /* 11.5 rounds up */
      { 1, 64,        0,  63, 16 },    /* 15.75 */
      { 1, 192,       63, 0,  16 },    /* falling alike */
      { 1, 1,         0,  63, 0 },     /* 0.246 */
      { 1, 255,       0,  63, 63 },    /* 62.75 */
      { 1, 128,       255, 63, 32 },   /* -1 shows as 0 */
      { 1, 128,       64, 0, 32 },     /* 64 shows as 63 */
      { 1, 128,       200, 130, 0 },   /* both below 0 as signed bytes */
      { 1, 128,       100, 200, 32 },  /* 100 shows as 63, 200 as 0 */
      { 0, 128,       10, 20, 15 },    /* the other way: from the entry below */
      { 7, 64,        40, 0, 30 },
   };
   for (const auto &c : cases) {
      PALETTE pal, out, before;
      memset(pal, 0, sizeof(pal));
      direction = c.direction;
      int next = (c.direction == 1) ? 6 : 4;   /* where entry 5's next colour comes from */
      pal[5].r = pal[5].g = pal[5].b = c.a;
      pal[next].r = pal[next].g = pal[next].b = c.b;
      pal[5].filler = 9;
      memcpy(before, pal, sizeof(pal));
      blend_step(pal, c.frac, out);
      SCOPED_TRACE("direction " + std::to_string(c.direction) + " frac " + std::to_string(c.frac) +
                   " from " + std::to_string(c.a) + " to " + std::to_string(c.b));
      EXPECT_EQ(out[5].r, c.expected);
      EXPECT_EQ(out[5].g, c.expected);
      EXPECT_EQ(out[5].b, c.expected);
      EXPECT_EQ(out[5].filler, 0);
      EXPECT_EQ(memcmp(pal, before, sizeof(pal)), 0);
   }
}

TEST(Blend, EndsAreTheStepAndTheNextClamped)
{
   PALETTE pal, out, expected;
   distinct_palette(pal);
   for (int d : { 1, 0 }) {
      direction = d;
      blend_step(pal, 0, out);
      clamp_palette(pal, expected);
      EXPECT_EQ(memcmp(out, expected, sizeof(out)), 0) << "direction " << d;
      memcpy(p, pal, sizeof(PALETTE));
      ss_rotate();
      clamp_palette(p, expected);
      blend_step(pal, BLEND_ONE, out);
      EXPECT_EQ(memcmp(out, expected, sizeof(out)), 0) << "direction " << d;
   }
}

/* In the preview mode the step must not wait for the retrace. Without
 * hardware there is no graphics driver, and vsync() would fault on it, so
 * this step completing shows that it was not called.
 */
TEST(Update, PreviewStepRotatesAndUploadsWithoutTheRetrace)
{
   ASSERT_TRUE(init_allegro_none());
   PALETTE before, expected;
   distinct_palette(before);
   memcpy(p, before, sizeof(PALETTE));
   direction = 1;
   ss_update(TRUE);

   EXPECT_TRUE(same_entry(p[0], before[1]));
   clamp_palette(p, expected);
   PALETTE current;
   get_palette(current);
   for (int i = 0; i < PAL_SIZE; i++) {
      EXPECT_EQ(current[i].r, expected[i].r) << "entry " << i;
      EXPECT_EQ(current[i].g, expected[i].g) << "entry " << i;
      EXPECT_EQ(current[i].b, expected[i].b) << "entry " << i;
   }
}

}  // namespace
