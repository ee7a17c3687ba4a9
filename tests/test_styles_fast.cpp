/* The fast builders of Circles, Moire Pattern and Random Noise against the
 * plain drawing through the library's primitives and rand: the same bytes
 * at every size, moire density and noise seed, and the midpoint circle
 * tables against the library's own circle and circlefill.
 */
#include "scene/circle_steps.h"
#include "scene/discs.h"
#include "scene/scene.h"
#include "scene/styles.h"
#include "scene/styles_reference.h"
#include "support/allegro_none.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <vector>

namespace {

struct fast_pair {
   const char *name;
   style_fn fast, reference;
};

const fast_pair pairs[] = {
   { "Circles", draw_style_circles, draw_style_circles_reference },
   { "Moire", draw_style_moire, draw_style_moire_reference },
   { "Noise", draw_style_noise, draw_style_noise_reference },
};

struct size_case {
   int w, h;
};

const size_case sizes[] = {
   { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 2 }, { 5, 5 }, { 6, 9 }, { 7, 4 },
   { 33, 20 }, { 64, 64 }, { 100, 301 }, { 257, 131 }, { 1920, 1080 },
   { 3840, 2160 },
};

/* draw_seeded:
 *  fn into a fresh w x h bitmap that held a pattern, srand(seed) first;
 *  the next value of rand afterwards in *next.
 */
BITMAP *draw_seeded(style_fn fn, int w, int h, int seed, int *next)
{
   BITMAP *bmp = create_bitmap_ex(8, w, h);
   fill_pattern(bmp, 3);
   srand(seed);
   fn(5, bmp);
   *next = rand();
   return bmp;
}

class FastStyles : public ::testing::TestWithParam<std::tuple<int, size_case>> {
protected:
   void SetUp() override
   {
      ASSERT_TRUE(init_allegro_none());
      moire_steps = 2000;
   }
   void TearDown() override
   {
      moire_steps = 2000;
   }
};

TEST_P(FastStyles, SameBytesAsThePlainDrawing)
{
   const fast_pair &pair = pairs[std::get<0>(GetParam())];
   size_case size = std::get<1>(GetParam());
   int next_fast, next_ref;

   BITMAP *fast = draw_seeded(pair.fast, size.w, size.h, 11, &next_fast);
   BITMAP *ref = draw_seeded(pair.reference, size.w, size.h, 11, &next_ref);
   EXPECT_TRUE(same_pixels(fast, ref)) << pair.name << " " << size.w << "x" << size.h;
   EXPECT_EQ(next_fast, next_ref) << "rand goes on from the same place";
   destroy_bitmap(fast);
   destroy_bitmap(ref);
}

std::string fast_name(const ::testing::TestParamInfo<FastStyles::ParamType> &info)
{
   size_case s = std::get<1>(info.param);
   return std::string(pairs[std::get<0>(info.param)].name) + "_" +
          std::to_string(s.w) + "x" + std::to_string(s.h);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, FastStyles,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::ValuesIn(sizes)),
                         fast_name);

/* Moire densities from one circle to many, each circle cut by the edges. */
class FastMoire : public FastStyles {};

const int moire_counts[] = { -5, 0, 1, 2, 3, 100, 257, 2000, 20000 };

TEST_F(FastMoire, SameBytesAtEveryDensity)
{
   const size_case moire_sizes[] = { { 320, 200 }, { 61, 97 }, { 2, 3 } };

   for (size_case size : moire_sizes) {
      for (int steps : moire_counts) {
         int n0, n1;
         moire_steps = steps;
         BITMAP *fast = draw_seeded(draw_style_moire, size.w, size.h, 1, &n0);
         BITMAP *ref = draw_seeded(draw_style_moire_reference, size.w, size.h, 1, &n1);
         EXPECT_TRUE(same_pixels(fast, ref)) << "moire_steps " << steps << " at "
                                             << size.w << "x" << size.h;
         destroy_bitmap(fast);
         destroy_bitmap(ref);
      }
   }
}

/* Several noise seeds: the raw values, and rand after them, match. */
TEST_F(FastStyles, NoiseSameBytesForSeveralSeeds)
{
   const int seeds[] = { 1, 2, 77, 123456 };

   for (int seed : seeds) {
      int n0, n1;
      BITMAP *fast = draw_seeded(draw_style_noise, 203, 150, seed, &n0);
      BITMAP *ref = draw_seeded(draw_style_noise_reference, 203, 150, seed, &n1);
      EXPECT_TRUE(same_pixels(fast, ref)) << "seed " << seed;
      EXPECT_EQ(n0, n1) << "seed " << seed;
      destroy_bitmap(fast);
      destroy_bitmap(ref);
   }
}

/* Drawn into a sub-bitmap, the fast styles match the plain ones and leave
 * the parent's pixels around it alone. */
TEST_F(FastStyles, SubBitmapMatchesAndStaysInside)
{
   for (const fast_pair &pair : pairs) {
      BITMAP *parents[2];
      for (int i = 0; i < 2; i++) {
         parents[i] = create_bitmap_ex(8, 300, 200);
         fill_pattern(parents[i], 1);
         BITMAP *sub = create_sub_bitmap(parents[i], 40, 30, 170, 111);
         srand(4);
         (i ? pair.reference : pair.fast)(0, sub);
         destroy_bitmap(sub);
      }
      EXPECT_TRUE(same_pixels(parents[0], parents[1])) << pair.name;
      for (int y = 0; y < 200; y++) {
         for (int x = 0; x < 300; x++) {
            if (x < 40 || x >= 210 || y < 30 || y >= 141) {
               ASSERT_EQ(parents[0]->line[y][x], pattern_value(x, y, 1)) << pair.name;
            }
         }
      }
      destroy_bitmap(parents[0]);
      destroy_bitmap(parents[1]);
   }
}

/* ---- the midpoint circle tables ---- */

/* The reach of a pixel is the smallest radius whose circlefill covers it:
 * each row's span ends exactly where the library's spans end. */
TEST(CircleSteps, DiscReachMatchesCirclefillSpans)
{
   std::vector<int> hw(6001);

   for (int r = 0; r <= 6000; r += (r < 1500 ? 1 : 61)) {
      disc_half_widths(r, hw.data());
      for (int d = 0; d <= r; d++) {
         int e = hw[d];
         ASSERT_GE(e, 0) << "r " << r << " d " << d;
         ASSERT_LE(disc_reach(e, d), r) << "r " << r << " d " << d;
         ASSERT_GT(disc_reach(e + 1, d), r) << "r " << r << " d " << d;
      }
      ASSERT_GT(disc_reach(0, r + 1), r);
   }
}

TEST(CircleSteps, HalfWidthsMatchCirclefill)
{
   ASSERT_TRUE(init_allegro_none());
   std::vector<int> hw(200);

   for (int r = 0; r < 90; r++) {
      BITMAP *bmp = make_filled(2 * r + 3, 2 * r + 3, 0);
      circlefill(bmp, r + 1, r + 1, r, 1);
      disc_half_widths(r, hw.data());
      for (int y = 0; y < bmp->h; y++) {
         int d = abs(y - (r + 1));
         for (int x = 0; x < bmp->w; x++) {
            bool in = d <= r && abs(x - (r + 1)) <= hw[d];
            ASSERT_EQ(bmp->line[y][x] == 1, in) << "r " << r << " at " << x << "," << y;
         }
      }
      destroy_bitmap(bmp);
   }
}

/* Outlines from the step table, whole or cut into bands of rows, give the
 * pixels circle gives: inside, across every edge, and wholly outside. */
TEST(CircleSteps, OutlinesMatchCircle)
{
   ASSERT_TRUE(init_allegro_none());
   const int circles[][3] = {
      { 48, 30, 0 }, { 48, 30, 1 }, { 48, 30, 2 }, { 48, 30, 20 }, { 48, 30, 29 },
      { 0, 0, 17 }, { 96, 60, 17 }, { -5, 30, 40 }, { 48, -40, 45 }, { 100, 70, 9 },
      { 48, 30, 60 }, { 48, 30, 200 }, { -300, -300, 10 }, { 20, 50, 48 },
   };
   const int bands[][2] = { { 0, 61 }, { 0, 30 }, { 30, 61 }, { -10, 7 }, { 59, 80 } };

   for (auto &c : circles) {
      int n = circle_steps(c[2], NULL, NULL);
      std::vector<int> sx(n), sy(n);
      ASSERT_EQ(circle_steps(c[2], sx.data(), sy.data()), n);
      for (auto &b : bands) {
         BITMAP *ref = make_filled(97, 61, 3);
         BITMAP *fast = make_filled(97, 61, 3);
         BITMAP *whole = make_filled(97, 61, 3);
         circle(whole, c[0], c[1], c[2], 9);
         for (int y = 0; y < 61; y++)
            for (int x = 0; x < 97; x++)
               if (y >= b[0] && y < b[1])
                  ref->line[y][x] = whole->line[y][x];
         draw_circle_steps(fast, c[0], c[1], sx.data(), sy.data(), n, b[0], b[1], 9);
         EXPECT_TRUE(same_pixels(fast, ref)) << "circle " << c[0] << "," << c[1] << " r "
                                             << c[2] << " rows " << b[0] << ".." << b[1];
         destroy_bitmap(ref);
         destroy_bitmap(fast);
         destroy_bitmap(whole);
      }
   }
}

}  // namespace
