/* The six geometric styles: their figures at known sizes, the pixels they
 * must leave alone, and the arithmetic of the moire circles.
 */
#include "scene/moire.h"
#include "scene/scene.h"
#include "scene/styles.h"
#include "settings/config.h"
#include "support/allegro_none.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// Two different fill values: a pixel that shows the fill in both runs was left alone by the style,
// and a pixel the style draws must come out the same over either fill.
const int SENTINEL_A = 201;
const int SENTINEL_B = 77;

// Each test starts Allegro with no display and pins moire_steps to 2000 on both sides, so a test
// that changes it cannot shift the moire pictures of the tests after it.
class Styles : public ::testing::Test {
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

/* draw_filled:
 *  A fresh w x h bitmap holding fill, with the style drawn into it.
 */
BITMAP *draw_filled(style_fn fn, int start, int w, int h, int fill)
{
   // The caller owns the returned bitmap and destroys it; make_filled gives every pixel the fill
   // before the style runs.
   BITMAP *bmp = make_filled(w, h, fill);
   fn(start, bmp);
   return bmp;
}

/* ---- figures at known sizes ---- */

struct probe_case {
   const char *what;
   style_fn fn;
   int w, h, start;
   int x, y;
   // Any other value is the palette index expected at (x, y); index and start wrap at a byte, so
   // start 300 on a 1x1 Circles picture expects 300 - 256 = 44.
   int index;      /* -1: the pixel keeps what the bitmap held */
};

// Each row probes one pixel of one style at one size and start; the start shifts the expected
// index by the same amount, as in circles centre 128 becoming 138 with start 10.
const probe_case probes[] = {
   /* Circles: R = 640 at 1024 x 768, 641 discs */
   { "circles centre",         draw_style_circles, 1024, 768, 0, 512, 384, 128 },
   { "circles disc 384 top",   draw_style_circles, 1024, 768, 0, 512, 0, 0 },
   { "circles disc 383 top",   draw_style_circles, 1024, 768, 0, 512, 1, 1 },
   { "circles disc 384 left",  draw_style_circles, 1024, 768, 0, 128, 384, 0 },
   { "circles start 10",       draw_style_circles, 1024, 768, 10, 512, 384, 138 },
   { "circles 256 centre",     draw_style_circles, 256, 256, 0, 128, 128, 181 },
   { "circles 1x1",            draw_style_circles, 1, 1, 5, 0, 0, 5 },
   { "circles start low byte", draw_style_circles, 1, 1, 300, 0, 0, 44 },
   /* Rectangles: 385 outlines at 1024 x 768, the last a line at y = 384 */
   { "rect last line left",    draw_style_rectangles, 1024, 768, 0, 384, 384, 128 },
   { "rect last line right",   draw_style_rectangles, 1024, 768, 0, 640, 384, 128 },
   { "rect beside last line",  draw_style_rectangles, 1024, 768, 0, 383, 384, 127 },
   { "rect past last line",    draw_style_rectangles, 1024, 768, 0, 641, 384, 127 },
   { "rect row 0",             draw_style_rectangles, 1024, 768, 0, 1023, 0, 0 },
   { "rect column w-1",        draw_style_rectangles, 1024, 768, 0, 1023, 5, 1 },
   { "rect row h-1",           draw_style_rectangles, 1024, 768, 0, 5, 767, 1 },
   { "rect start 10",          draw_style_rectangles, 1024, 768, 10, 384, 384, 138 },
   /* Squares: 512 outlines at 1024 x 768, the last with sides x = 1, 1023 */
   { "squares centre",         draw_style_squares, 1024, 768, 0, 512, 384, 0 },
   { "squares last left",      draw_style_squares, 1024, 768, 0, 1, 384, 1 },
   { "squares last right",     draw_style_squares, 1024, 768, 0, 1023, 384, 1 },
   { "squares column 0",       draw_style_squares, 1024, 768, 0, 0, 384, -1 },
   { "squares row 0",          draw_style_squares, 1024, 768, 0, 512, 0, 128 },
   { "squares start 10 d 1",   draw_style_squares, 1024, 768, 10, 511, 384, 9 },
   { "squares start 10 d 11",  draw_style_squares, 1024, 768, 10, 523, 384, 255 },
   { "squares 256 column 255", draw_style_squares, 256, 256, 0, 255, 40, 129 },
   { "squares 256 row 255",    draw_style_squares, 256, 256, 0, 40, 255, 129 },
   { "squares 256 column 0",   draw_style_squares, 256, 256, 0, 0, 40, -1 },
   { "squares 256 row 0",      draw_style_squares, 256, 256, 0, 40, 0, -1 },
   /* Tubes: radii 640, 615, 591, 568, 546, ... 28, 27, 26 at 1024 x 768 */
   { "tubes centre",           draw_style_tube, 1024, 768, 0, 512, 384, 91 },
   { "tubes distance 625",     draw_style_tube, 1024, 768, 0, 12, 9, 0 },
   { "tubes distance 600",     draw_style_tube, 1024, 768, 0, 32, 24, 1 },
   { "tubes distance 580",     draw_style_tube, 1024, 768, 0, 48, 36, 2 },
   { "tubes distance 555",     draw_style_tube, 1024, 768, 0, 68, 51, 3 },
   { "tubes radius 26 edge",   draw_style_tube, 1024, 768, 0, 486, 384, 91 },
   { "tubes radius 27 edge",   draw_style_tube, 1024, 768, 0, 485, 384, 90 },
   { "tubes radius 28 edge",   draw_style_tube, 1024, 768, 0, 484, 384, 89 },
   { "tubes start 10",         draw_style_tube, 1024, 768, 10, 512, 384, 101 },
   { "tubes 256 centre",       draw_style_tube, 256, 256, 0, 128, 128, 59 },
   { "tubes 30x30",            draw_style_tube, 30, 30, 0, 15, 15, -1 },
   /* Hallway: half-sizes 512, 492, 473, 455, ... 28, 27, 26 at 1024 x 768 */
   { "hallway centre",         draw_style_tunnel, 1024, 768, 0, 512, 384, 86 },
   { "hallway corner",         draw_style_tunnel, 1024, 768, 0, 1023, 767, 0 },
   { "hallway b 492 outside",  draw_style_tunnel, 1024, 768, 0, 19, 384, 0 },
   { "hallway b 492 edge",     draw_style_tunnel, 1024, 768, 0, 20, 384, 1 },
   { "hallway b 473 edge",     draw_style_tunnel, 1024, 768, 0, 39, 384, 2 },
   { "hallway b 455 edge",     draw_style_tunnel, 1024, 768, 0, 57, 384, 3 },
   { "hallway b 26 edge",      draw_style_tunnel, 1024, 768, 0, 486, 384, 86 },
   { "hallway b 27 edge",      draw_style_tunnel, 1024, 768, 0, 485, 384, 85 },
   { "hallway start 10",       draw_style_tunnel, 1024, 768, 10, 512, 384, 96 },
   { "hallway 256 centre",     draw_style_tunnel, 256, 256, 0, 128, 128, 50 },
   { "hallway 50 wide",        draw_style_tunnel, 50, 300, 0, 25, 150, -1 },
   { "hallway 52 wide",        draw_style_tunnel, 52, 300, 0, 26, 150, 0 },
};

TEST_F(Styles, FiguresAtKnownSizes)
{
   for (const probe_case &c : probes) {
      // Drawing over both sentinels means a probe with index -1 must see each fill come back
      // unchanged, and a drawn probe must not happen to equal the fill.
      for (int fill : { SENTINEL_A, SENTINEL_B }) {
         BITMAP *bmp = draw_filled(c.fn, c.start, c.w, c.h, fill);
         ASSERT_NE(bmp, nullptr);
         // For a kept pixel the expected value follows the fill of this run, so one expectation
         // serves both sentinels.
         int expected = c.index < 0 ? fill : c.index;
         EXPECT_EQ(getpixel(bmp, c.x, c.y), expected)
            << c.what << " at (" << c.x << ", " << c.y << ")";
         destroy_bitmap(bmp);
      }
   }
}

/* ---- whole-picture rules ---- */

struct size_case { int w, h; };

const size_case wide_sizes[] = {
   { 1, 1 }, { 2, 1 }, { 2, 2 }, { 3, 3 }, { 7, 3 }, { 64, 64 }, { 100, 41 }, { 1024, 768 },
};

// The distance uses w - x and h - y, not w - 1 - x, so on 7x3 the pixel (6, 1) has min(6, 1, 1, 2)
// = 1 and expects start + 1, and a 1x1 picture expects start itself.
TEST_F(Styles, RectanglesIndexIsTheDistanceToTheNearestEdge)
{
   /* on a bitmap at least as wide as tall: start + min(x, y, w - x, h - y) */
   for (const size_case &s : wide_sizes) {
      for (int start : { 0, 10, -1 }) {
         BITMAP *bmp = draw_filled(draw_style_rectangles, start, s.w, s.h, SENTINEL_A);
         int bad = 0;
         // Reporting stops after five bad pixels per picture, so a wholly wrong 1024x768 picture
         // does not flood the output.
         for (int y = 0; y < s.h && bad < 5; y++) {
            for (int x = 0; x < s.w && bad < 5; x++) {
               int d = std::min(std::min(x, y), std::min(s.w - x, s.h - y));
               // The byte mask makes start -1 at the edge (d = 0) expect 255.
               int expected = (start + d) & 0xFF;
               if (getpixel(bmp, x, y) != expected) {
                  ADD_FAILURE() << s.w << "x" << s.h << " start " << start << " pixel (" << x
                                << ", " << y << ") is " << getpixel(bmp, x, y)
                                << ", expected " << expected;
                  bad++;
               }
            }
         }
         destroy_bitmap(bmp);
      }
   }
}

// Only pixels with d <= w/2 - 1 are drawn, e.g. on 256x256 column 0 has d = 128 and keeps the
// fill, while column 255 has d = 127 and expects (10 - 127) & 0xFF = 139; on 1x1 nothing is drawn.
TEST_F(Styles, SquaresIndexFallsWithTheCentreDistance)
{
   /* start - max(|x - w/2|, |y - h/2|) within w/2 - 1 of the centre,
    * untouched beyond */
   const size_case sizes[] = {
      { 1, 1 }, { 2, 2 }, { 3, 1 }, { 9, 20 }, { 20, 9 }, { 255, 100 }, { 256, 256 }, { 601, 400 },
   };
   for (const size_case &s : sizes) {
      for (int fill : { SENTINEL_A, SENTINEL_B }) {
         // The start is 10 throughout, so d above 10 wraps below zero and exercises the byte mask.
         BITMAP *bmp = draw_filled(draw_style_squares, 10, s.w, s.h, fill);
         int cx = s.w / 2, cy = s.h / 2, bad = 0;
         for (int y = 0; y < s.h && bad < 5; y++) {
            for (int x = 0; x < s.w && bad < 5; x++) {
               int d = std::max(abs(x - cx), abs(y - cy));
               // The fill of this run is the expected value outside the drawn square, so both
               // sentinels check that those pixels stay untouched.
               int expected = d <= cx - 1 ? ((10 - d) & 0xFF) : fill;
               if (getpixel(bmp, x, y) != expected) {
                  ADD_FAILURE() << s.w << "x" << s.h << " pixel (" << x << ", " << y << ") is "
                                << getpixel(bmp, x, y) << ", expected " << expected;
                  bad++;
               }
            }
         }
         destroy_bitmap(bmp);
      }
   }
}

// On bitmaps taller than wide, rows within half the width of the centre row are drawn in full and
// rows beyond keep the fill; on 60x200 that is rows 70 to 130.
TEST_F(Styles, HallwayLeavesRowsBeyondHalfTheWidthOnTallBitmaps)
{
   const size_case sizes[] = { { 60, 200 }, { 53, 54 }, { 101, 400 } };
   for (const size_case &s : sizes) {
      BITMAP *bmp = draw_filled(draw_style_tunnel, 0, s.w, s.h, SENTINEL_A);
      int cx = s.w / 2, cy = s.h / 2;
      for (int y = 0; y < s.h; y++) {
         bool reached = abs(y - cy) <= cx;
         for (int x = 0; x < s.w; x++) {
            bool kept = getpixel(bmp, x, y) == SENTINEL_A;
            // kept == reached is a failure either way: a reached row pixel left with the fill, or
            // a row beyond the reach overwritten.
            if (kept == reached) {
               ADD_FAILURE() << s.w << "x" << s.h << " pixel (" << x << ", " << y << ") "
                             << (reached ? "not drawn" : "drawn");
               // Setting y past the end and breaking leaves both loops after the first wrong pixel
               // of a picture.
               y = s.h;
               break;
            }
         }
      }
      destroy_bitmap(bmp);
   }
}

/* ---- invariants shared by the six styles ---- */

struct style_case {
   const char *name;
   style_fn fn;
};

// All six styles share the two checks below, with Moire drawn at the 300 steps set by this suite's
// fixture.
const style_case geometric[] = {
   { "Circles", draw_style_circles },   { "Rectangles", draw_style_rectangles },
   { "Squares", draw_style_squares },   { "Tubes", draw_style_tube },
   { "Hallway", draw_style_tunnel },    { "Moire", draw_style_moire },
};

// The fixture lowers moire_steps to 300 so the many small Moire pictures stay quick, and TearDown
// puts back the 2000 that the other tests start from.
class StyleInvariants : public ::testing::TestWithParam<style_case> {
protected:
   void SetUp() override
   {
      ASSERT_TRUE(init_allegro_none());
      moire_steps = 300;
   }
   void TearDown() override
   {
      moire_steps = 2000;
   }
};

const size_case invariant_sizes[] = {
   { 1, 1 }, { 2, 3 }, { 3, 7 }, { 30, 30 }, { 50, 51 }, { 52, 30 }, { 30, 52 }, { 97, 64 },
};

TEST_P(StyleInvariants, NothingOutsideTheTarget)
{
   /* the style draws into a window of a larger bitmap; the rest must keep
    * its sentinel */
   for (const size_case &s : invariant_sizes) {
      // The parent has a ten-pixel sentinel border on every side of the window the style is given.
      BITMAP *parent = make_filled(s.w + 20, s.h + 20, SENTINEL_A);
      BITMAP *sub = create_sub_bitmap(parent, 10, 10, s.w, s.h);
      ASSERT_NE(sub, nullptr);
      // The style sees only the sub-bitmap; any write past its size would land in the border and
      // be counted.
      GetParam().fn(3, sub);
      int outside_changed = 0;
      for (int y = 0; y < parent->h; y++)
         for (int x = 0; x < parent->w; x++) {
            bool inside = x >= 10 && x < 10 + s.w && y >= 10 && y < 10 + s.h;
            if (!inside && getpixel(parent, x, y) != SENTINEL_A)
               outside_changed++;
         }
      EXPECT_EQ(outside_changed, 0) << GetParam().name << " " << s.w << "x" << s.h;
      destroy_bitmap(sub);
      destroy_bitmap(parent);
   }
}

// A pixel the style draws must get the same index whatever the bitmap held; only pixels left with
// their own fill in both runs may differ.
TEST_P(StyleInvariants, DrawnPixelsDoNotDependOnWhatWasThere)
{
   /* drawn twice over different contents: each pixel is either drawn the
    * same in both or kept in both */
   for (const size_case &s : invariant_sizes) {
      BITMAP *a = draw_filled(GetParam().fn, 0, s.w, s.h, SENTINEL_A);
      BITMAP *b = draw_filled(GetParam().fn, 0, s.w, s.h, SENTINEL_B);
      int mismatches = 0;
      for (int y = 0; y < s.h; y++)
         for (int x = 0; x < s.w; x++) {
            int pa = getpixel(a, x, y), pb = getpixel(b, x, y);
            // Kept needs the sentinel in both runs; a pixel drawn as 201 in both also passes,
            // because the two values agree.
            bool kept = pa == SENTINEL_A && pb == SENTINEL_B;
            if (!kept && pa != pb)
               mismatches++;
         }
      EXPECT_EQ(mismatches, 0) << GetParam().name << " " << s.w << "x" << s.h;
      destroy_bitmap(a);
      destroy_bitmap(b);
   }
}

INSTANTIATE_TEST_SUITE_P(Geometric, StyleInvariants, ::testing::ValuesIn(geometric),
                         [](const ::testing::TestParamInfo<style_case> &info) {
                            return std::string(info.param.name);
                         });

// The counter named kept counts pixels that differ between the two fills, which are exactly the
// pixels a style left showing what was there; 120x80 is wider than tall and big enough for Tubes.
TEST_F(Styles, CoverEverythingWhereTheyShould)
{
   /* Circles, Rectangles and Hallway cover a bitmap at least as wide as
    * tall; Tubes covers it whenever R > 25 */
   const style_fn covering[] = { draw_style_circles, draw_style_rectangles,
                                 draw_style_tunnel, draw_style_tube };
   for (style_fn fn : covering) {
      BITMAP *a = draw_filled(fn, 0, 120, 80, SENTINEL_A);
      BITMAP *b = draw_filled(fn, 0, 120, 80, SENTINEL_B);
      int kept = 0;
      for (int y = 0; y < 80; y++)
         for (int x = 0; x < 120; x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
               kept++;
      EXPECT_EQ(kept, 0);
      destroy_bitmap(a);
      destroy_bitmap(b);
   }
}

/* ---- moire ---- */

/* moire_row:
 *  The settings row that loads moire_steps, with the repair it gets.
 */
const setting_row *moire_row(void)
{
   // The row is found by comparing each row's value pointer with the address of moire_steps;
   // without a match the test fails and callers get NULL.
   for (int i = 0; i < setting_row_count; i++)
      if (setting_rows[i].value == &moire_steps)
         return &setting_rows[i];
   ADD_FAILURE() << "no settings row loads moire_steps";
   return NULL;
}

/* count_circles:
 *  The circles of the pattern for steps as the settings store leaves them.
 */
int count_circles(int steps, float *last_g)
{
   // The steps pass through repair_setting first, so the count is for what the settings store
   // would load; the circle at g = 0 is counted before the loop, then one per successful
   // moire_advance, with a cap of 200000000 so a step that never ends the turn still returns.
   double q = moire_step(repair_setting(moire_row(), steps));
   float g = 0.0f;
   int count = 1;
   while (moire_advance(&g, q) && count < 200000000)
      count++;
   *last_g = g;
   return count;
}

TEST_F(Styles, MoireCircleCounts)
{
   // Floats are compared exactly, so last_g must match bit for bit; 257 steps give 258 circles
   // ending at g = 256, the case the last test draws, and every repaired step count gives the
   // figures of 2000.
   struct { int steps; int circles; float last_g; } cases[] = {
      { 0, 1, 0.0f },
      { 1, 1, 0.0f },
      { 2, 2, 128.0f },
      { 100, 101, 255.99983215f },
      { 256, 256, 255.0f },
      { 257, 258, 256.0f },
      { 1000, 1001, 255.99761962f },
      { 2000, 2000, 255.87678527f },
      { 100000, 99902, 255.99969482f },
      /* steps that would never finish the turn are loaded as 2000 */
      { -1, 2000, 255.87678527f },
      { -2000, 2000, 255.87678527f },
      { 1 << 25, 2000, 255.87678527f },
      { 0x7fffffff, 2000, 255.87678527f },
   };
   for (const auto &c : cases) {
      float last;
      EXPECT_EQ(count_circles(c.steps, &last), c.circles) << "moire_steps " << c.steps;
      EXPECT_EQ(last, c.last_g) << "moire_steps " << c.steps;
   }
}

TEST_F(Styles, MoireCountStaysWithinOneOfTheSteps)
{
   // Every count from 1 to 5000 must give steps or steps + 1 circles; the first count that does
   // not is reported and the loop stops.
   for (int steps = 1; steps <= 5000; steps++) {
      float last;
      int n = count_circles(steps, &last);
      if (n != steps && n != steps + 1) {
         ADD_FAILURE() << "moire_steps " << steps << " gives " << n << " circles";
         break;
      }
   }
}

TEST_F(Styles, MoireCentres)
{
   // Each row gives the phase g, the bitmap size and the expected integer centre; a centre may lie
   // off the bitmap, as y = -100 at g = 64 on 800x600.
   struct { float g; int w, h; int x, y; } cases[] = {
      { 0.0f, 800, 600, 0, 300 },
      { 64.0f, 800, 600, 399, -100 },   /* cos of the quarter turn is a hair above 0 */
      { 128.0f, 800, 600, 800, 299 },
      { 192.0f, 800, 600, 400, 700 },
      { 0.0f, 1024, 768, 0, 384 },
      { 60.0f, 800, 600, 360, -98 },    /* negative positions cut toward zero */
      { 70.0f, 800, 600, 458, -95 },
      { 100.0f, 1023, 3, 906, -323 },
      { 200.0f, 255, 100, 102, 174 },
      { 0.0f, 1, 1, 0, 0 },
   };
   for (const auto &c : cases) {
      int x, y;
      moire_centre(c.g, c.w, c.h, &x, &y);
      EXPECT_EQ(x, c.x) << "g " << c.g << " on " << c.w << "x" << c.h;
      EXPECT_EQ(y, c.y) << "g " << c.g << " on " << c.w << "x" << c.h;
   }
}

// With two steps on 40x30 the radius is 20 and the two centres are (0, 15) and (40, 14); comparing
// whole bitmaps also proves nothing else is drawn.
TEST_F(Styles, MoireDrawsOneOutlinePerPosition)
{
   /* two steps: circles of radius w/2 at g = 0 and g = 128, indices 7, 8 */
   moire_steps = 2;
   BITMAP *drawn = draw_filled(draw_style_moire, 7, 40, 30, SENTINEL_A);
   BITMAP *expected = make_filled(40, 30, SENTINEL_A);
   circle(expected, 0, 15, 20, 7);
   circle(expected, 40, 14, 20, 8);
   EXPECT_TRUE(same_pixels(drawn, expected));
   destroy_bitmap(drawn);
   destroy_bitmap(expected);
}

TEST_F(Styles, MoireStepsThatNeverEndDrawTheDefault)
{
   // This reference uses the 2000 steps the fixture set.
   BITMAP *reference = draw_filled(draw_style_moire, 0, 90, 60, SENTINEL_A);
   for (int steps : { -1, -5000, 1 << 25, 0x7fffffff }) {
      // Going through the settings row applies the repair, so each of these values must load as
      // 2000 and draw the reference exactly.
      set_setting(moire_row(), steps);
      BITMAP *bmp = draw_filled(draw_style_moire, 0, 90, 60, SENTINEL_A);
      EXPECT_TRUE(same_pixels(bmp, reference)) << "moire_steps " << steps;
      destroy_bitmap(bmp);
   }
   destroy_bitmap(reference);

   /* 0 keeps its meaning: one circle, as for 1 */
   moire_steps = 1;
   BITMAP *one = draw_filled(draw_style_moire, 0, 90, 60, SENTINEL_A);
   moire_steps = 0;
   BITMAP *zero = draw_filled(draw_style_moire, 0, 90, 60, SENTINEL_A);
   EXPECT_TRUE(same_pixels(one, zero));
   destroy_bitmap(zero);

   /* set around the settings store, they still end: one circle */
   for (int steps : { -1, 1 << 25 }) {
      moire_steps = steps;
      BITMAP *bmp = draw_filled(draw_style_moire, 0, 90, 60, SENTINEL_A);
      EXPECT_TRUE(same_pixels(bmp, one)) << "moire_steps " << steps;
      destroy_bitmap(bmp);
   }
   destroy_bitmap(one);
}

TEST_F(Styles, MoireLastCircleOverTheFirstTakesTheNextIndex)
{
   /* 257 steps: the 258th circle (g = 256) lies exactly on the first and is
    * drawn last, with start + 1, over every pixel of the first */
   moire_steps = 257;
   BITMAP *bmp = draw_filled(draw_style_moire, 0, 40, 300, SENTINEL_A);
   // The first circle is redrawn alone on a zero bitmap with index 1, so every pixel set to 1
   // marks where the 258th circle, drawn with start + 1, must have landed.
   BITMAP *first = make_filled(40, 300, 0);
   circle(first, 0, 150, 20, 1);
   int on_first = 0, wrong = 0;
   for (int y = 0; y < 300; y++)
      for (int x = 0; x < 40; x++)
         if (getpixel(first, x, y) == 1) {
            on_first++;
            if (getpixel(bmp, x, y) != 1)
               wrong++;
         }
   // At least 21 pixels of the first circle must be inside the 40x300 bitmap, so the check below
   // is not passed by an empty set.
   EXPECT_GT(on_first, 20);
   EXPECT_EQ(wrong, 0);
   destroy_bitmap(bmp);
   destroy_bitmap(first);
}

}  // namespace
