/* Outward Streaks and Random Noise, pixel for pixel, at function level and
 * through the scene builder.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "scene/scene.h"
#include "scene/styles.h"
#include "tests/support/allegro_none.h"

namespace {

struct size_case {
   int w, h;
};

const size_case sizes[] = {
   { 1, 1 }, { 1, 2 }, { 2, 1 }, { 1, 9 }, { 9, 1 }, { 2, 2 }, { 3, 3 },
   { 4, 7 }, { 7, 4 }, { 5, 5 }, { 6, 6 }, { 16, 9 }, { 33, 17 }, { 64, 48 },
   { 100, 37 }, { 37, 100 }, { 152, 112 }, { 5, 300 }, { 320, 200 },
   { 641, 479 },
};

class RasterTest : public ::testing::Test {
protected:
   void SetUp() override { ASSERT_TRUE(init_allegro_none()); }
};

/* The wheel's rays as the style describes them, drawn with Allegro. */
BITMAP *reference_rays(int w, int h)
{
   BITMAP *rays = create_bitmap(w, h);
   clear_to_color(rays, 0);
   for (int a = 0; a < 256; a++) {
      double angle = a * (3.141592653589793 / 128.0);
      line(rays, w / 2, h / 2, (int)(cos(angle) * w + w / 2),
           (int)(sin(angle) * h + h / 2), a);
   }
   return rays;
}

/* The streak picture from the rules that describe the fill's outcome:
 * nearest ray pixel towards the centre column (the centre column itself
 * counting with the left half), else the carried index on the right and
 * the index the right half ended with on the left; the carried index is
 * the first ray pixel a row meets, right half first.
 */
std::vector<unsigned char> reference_streaks(int w, int h)
{
   BITMAP *rays = reference_rays(w, h);
   std::vector<unsigned char> out(w * h);
   int cx = w / 2;
   int carried = 0;

   for (int y = 0; y < h; y++) {
      const unsigned char *r = rays->line[y];
      int right_end = carried;
      for (int x = cx; x < w; x++)
         if (r[x])
            right_end = r[x];
      for (int x = 0; x < w; x++) {
         int v = -1;
         if (x > cx) {
            for (int k = x; k >= cx && v < 0; k--)
               if (r[k])
                  v = r[k];
            if (v < 0)
               v = carried;
         }
         else {
            for (int k = x; k <= cx && v < 0; k++)
               if (r[k])
                  v = r[k];
            if (v < 0)
               v = right_end;
         }
         out[y * w + x] = (unsigned char)v;
      }
      int first = -1;
      for (int x = cx; x < w && first < 0; x++)
         if (r[x])
            first = r[x];
      for (int x = cx; x >= 0 && first < 0; x--)
         if (r[x])
            first = r[x];
      if (first >= 0)
         carried = first;
   }
   destroy_bitmap(rays);
   return out;
}

TEST_F(RasterTest, StreaksMatchTheFillRulesAtEverySize)
{
   for (const size_case &c : sizes) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
      BITMAP *target = create_bitmap(c.w, c.h);
      fill_pattern(target, 3);
      draw_style_streaks(0, target);

      std::vector<unsigned char> want = reference_streaks(c.w, c.h);
      int bad = 0;
      for (int y = 0; y < c.h; y++)
         for (int x = 0; x < c.w; x++)
            if (target->line[y][x] != want[y * c.w + x] && bad++ < 5)
               ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                             << (int)target->line[y][x] << ", want "
                             << (int)want[y * c.w + x];
      EXPECT_EQ(bad, 0);
      EXPECT_EQ(target->line[c.h / 2][c.w / 2], 255) << "centre pixel";
      destroy_bitmap(target);
   }
}

TEST_F(RasterTest, StreaksRayEndsLandOnTheirSides)
{
   /* Far from the centre only one ray covers these pixels: line 64 down
    * the centre column, line 128 along the centre row to the left.
    */
   const size_case big[] = { { 320, 200 }, { 640, 480 }, { 1024, 768 } };
   for (const size_case &c : big) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
      BITMAP *target = create_bitmap(c.w, c.h);
      draw_style_streaks(0, target);
      EXPECT_EQ(target->line[c.h - 1][c.w / 2], 64);
      EXPECT_EQ(target->line[c.h / 2][0], 128);
      EXPECT_EQ(target->line[c.h / 2][c.w / 2], 255);
      /* Indices grow clockwise: below-right of the centre lies between
       * 0 and 64, below-left between 64 and 128, above-left between 128
       * and 192, above-right between 192 and 255.
       */
      int qx = c.w / 4, qy = c.h / 4;
      EXPECT_GT(target->line[c.h / 2 + qy][c.w / 2 + qx], 0);
      EXPECT_LT(target->line[c.h / 2 + qy][c.w / 2 + qx], 64);
      EXPECT_GT(target->line[c.h / 2 + qy][c.w / 2 - qx], 64);
      EXPECT_LT(target->line[c.h / 2 + qy][c.w / 2 - qx], 128);
      EXPECT_GT(target->line[c.h / 2 - qy][c.w / 2 - qx], 128);
      EXPECT_LT(target->line[c.h / 2 - qy][c.w / 2 - qx], 192);
      EXPECT_GT(target->line[c.h / 2 - qy][c.w / 2 + qx], 192);
      destroy_bitmap(target);
   }
}

TEST_F(RasterTest, StreaksOnOnePixelWidePictures)
{
   /* One column: both scans cover column 0; the ray pixel there, else the
    * carried index, which is the last ray pixel above.
    */
   const int heights[] = { 1, 2, 3, 10, 57 };
   for (int h : heights) {
      SCOPED_TRACE(testing::Message() << "1x" << h);
      BITMAP *target = create_bitmap(1, h);
      fill_pattern(target, h);
      draw_style_streaks(0, target);
      BITMAP *rays = reference_rays(1, h);
      int carried = 0;
      for (int y = 0; y < h; y++) {
         if (rays->line[y][0])
            carried = rays->line[y][0];
         EXPECT_EQ(target->line[y][0], carried) << "row " << y;
      }
      EXPECT_EQ(target->line[h / 2][0], 255);
      destroy_bitmap(rays);
      destroy_bitmap(target);
   }
}

/* A picture cut out of a larger bitmap: nothing outside it may change, and
 * what it held before must not matter.
 */
TEST_F(RasterTest, StylesWriteOnlyInsideThePictureAndIgnoreItsContent)
{
   const size_case inner[] = { { 1, 1 }, { 5, 5 }, { 31, 17 }, { 17, 31 } };
   const style_fn fns[] = { draw_style_streaks, draw_style_noise };
   for (style_fn fn : fns) {
      for (const size_case &c : inner) {
         SCOPED_TRACE(testing::Message() << c.w << "x" << c.h
                      << (fn == draw_style_noise ? " noise" : " streaks"));
         BITMAP *parent = create_bitmap(c.w + 6, c.h + 6);
         BITMAP *before = create_bitmap(c.w + 6, c.h + 6);
         fill_pattern(parent, 1);
         blit(parent, before, 0, 0, 0, 0, parent->w, parent->h);
         BITMAP *sub = create_sub_bitmap(parent, 3, 3, c.w, c.h);
         srand(7);
         fn(0, sub);

         for (int y = 0; y < parent->h; y++)
            for (int x = 0; x < parent->w; x++)
               if (x < 3 || y < 3 || x >= 3 + c.w || y >= 3 + c.h) {
                  ASSERT_EQ(parent->line[y][x], before->line[y][x])
                     << "outside pixel (" << x << ", " << y << ")";
               }

         BITMAP *other = create_bitmap(c.w, c.h);
         fill_pattern(other, 9);
         srand(7);
         fn(0, other);
         EXPECT_TRUE(same_pixels(sub, other));

         destroy_bitmap(other);
         destroy_bitmap(sub);
         destroy_bitmap(before);
         destroy_bitmap(parent);
      }
   }
}

/* Random Noise computed plainly: raw values row by row, then two passes of
 * single-precision window sums of value/64, each into a zeroed copy.
 */
std::vector<int> reference_noise(int w, int h, unsigned seed)
{
   std::vector<int> pic(w * h);
   srand(seed);
   for (int i = 0; i < w * h; i++)
      pic[i] = rand() % 64;
   for (int pass = 0; pass < 2; pass++) {
      std::vector<int> next(w * h, 0);
      for (int y = 2; y < h - 2; y++)
         for (int x = 2; x < w - 2; x++) {
            float s = 0.0f;
            for (int yy = y - 2; yy <= y + 2; yy++)
               for (int xx = x - 2; xx <= x + 2; xx++)
                  s = s + (float)pic[yy * w + xx] * (1.0f / 64.0f);
            next[y * w + x] = (int)s;
         }
      pic = next;
   }
   return pic;
}

TEST_F(RasterTest, NoiseEqualsTheTwoPassComputation)
{
   const unsigned seeds[] = { 1, 12345 };
   for (unsigned seed : seeds) {
      for (const size_case &c : sizes) {
         SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << seed);
         std::vector<int> want = reference_noise(c.w, c.h, seed);
         int after_ref = rand();

         BITMAP *target = create_bitmap(c.w, c.h);
         fill_pattern(target, 5);
         srand(seed);
         draw_style_noise(0, target);
         /* Exactly w*h values were taken from the generator. */
         EXPECT_EQ(rand(), after_ref);

         int bad = 0, maxv = 0;
         for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
               int v = target->line[y][x];
               maxv = v > maxv ? v : maxv;
               if (v != want[y * c.w + x] && bad++ < 5)
                  ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << v
                                << ", want " << want[y * c.w + x];
               if (x < 2 || y < 2 || x >= c.w - 2 || y >= c.h - 2) {
                  EXPECT_EQ(v, 0) << "frame pixel (" << x << ", " << y << ")";
               }
            }
         EXPECT_EQ(bad, 0);
         EXPECT_LE(maxv, 9);
         destroy_bitmap(target);
      }
   }
}

TEST_F(RasterTest, NoiseSpreadsLikeSmoothedUniformValues)
{
   /* Deep inside a large picture the second pass gathers around 4. */
   BITMAP *target = create_bitmap(200, 150);
   srand(99);
   draw_style_noise(0, target);
   long total = 0, count = 0, near = 0;
   for (int y = 4; y < 146; y++)
      for (int x = 4; x < 196; x++) {
         int v = target->line[y][x];
         total += v;
         count++;
         near += (v >= 3 && v <= 5);
      }
   double mean = (double)total / count;
   EXPECT_GT(mean, 3.5);
   EXPECT_LT(mean, 4.5);
   EXPECT_GT(near, count * 9 / 10);
   destroy_bitmap(target);
}

/* The scene builder draws the chosen raster style (and the overlay on top)
 * into buffer exactly as the functions do.
 */
TEST_F(RasterTest, SceneBuilderDrawsRasterStyles)
{
   struct wiring_case {
      int style, image, image_direction, emboss;
   } cases[] = {
      { 6, 0, 1, 128 }, { 7, 0, 1, 128 }, { 6, 1, 1, 128 }, { 7, 1, 0, 77 },
   };
   for (const wiring_case &c : cases) {
      SCOPED_TRACE(testing::Message() << "style " << c.style << " image " << c.image);
      style = c.style;
      image = c.image;
      image_direction = c.image_direction;
      emboss_distance = c.emboss;
      total_colors = 8;
      buffer = create_bitmap(96, 64);
      fill_pattern(buffer, 2);
      srand(4);
      ss_init();

      BITMAP *want = create_bitmap(96, 64);
      fill_pattern(want, 4);
      srand(4);
      style_table[c.style].draw(0, want);
      if (c.image)
         draw_image_peace(want);
      EXPECT_TRUE(same_pixels(buffer, want));
      if (c.image) {
         BITMAP *plain = create_bitmap(96, 64);
         srand(4);
         style_table[c.style].draw(0, plain);
         EXPECT_FALSE(same_pixels(plain, want)) << "overlay left no trace";
         destroy_bitmap(plain);
      }
      destroy_bitmap(want);
      destroy_bitmap(buffer);
      buffer = NULL;
   }
   style = 6;
   image = 0;
   image_direction = 1;
   emboss_distance = 128;
}

/* run_without_room:
 *  In a child process whose address space is capped just above what it
 *  uses, so that a second picture-sized bitmap cannot be made, runs check
 *  and returns its verdict (0 good). The cap is set after the target and
 *  any expected values exist.
 */
int run_without_room(int (*check)(BITMAP *target, const std::vector<int> &raw))
{
   const int w = 3000, h = 2000;
   pid_t pid = fork();
   if (pid == 0) {
      BITMAP *target = create_bitmap(w, h);
      std::vector<int> raw(w * h);
      srand(21);
      for (int i = 0; i < w * h; i++)
         raw[i] = rand() % 64;
      fill_pattern(target, 4);

      long pages = 0;
      FILE *f = fopen("/proc/self/statm", "r");
      if (!f || fscanf(f, "%ld", &pages) != 1)
         _exit(90);
      fclose(f);
      struct rlimit lim;
      lim.rlim_cur = lim.rlim_max = (rlim_t)pages * sysconf(_SC_PAGESIZE) + (2 << 20);
      if (setrlimit(RLIMIT_AS, &lim) != 0)
         _exit(91);
      if (create_bitmap(w, h) != NULL)
         _exit(92);   /* the cap did not bite */
      _exit(check(target, raw));
   }
   int status = 0;
   waitpid(pid, &status, 0);
   return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int still_the_pattern(BITMAP *target)
{
   for (int y = 0; y < target->h; y++)
      for (int x = 0; x < target->w; x++)
         if (target->line[y][x] != pattern_value(x, y, 4))
            return 1;
   return 0;
}

int untouched_after_streaks(BITMAP *target, const std::vector<int> &)
{
   draw_style_streaks(0, target);
   return still_the_pattern(target);
}

int untouched_after_peace(BITMAP *target, const std::vector<int> &)
{
   emboss_distance = 128;
   image_direction = 1;
   draw_image_peace(target);
   return still_the_pattern(target);
}

int raw_after_noise(BITMAP *target, const std::vector<int> &raw)
{
   srand(21);
   draw_style_noise(0, target);
   for (int y = 0; y < target->h; y++)
      for (int x = 0; x < target->w; x++)
         if (target->line[y][x] != raw[y * target->w + x])
            return 1;
   return 0;
}

#if defined(__SANITIZE_ADDRESS__)
const bool address_sanitized = true;
#else
const bool address_sanitized = false;
#endif

TEST_F(RasterTest, WithoutRoomForTemporaryBitmaps)
{
   if (address_sanitized)
      GTEST_SKIP() << "an address-space cap does not work under AddressSanitizer";
   EXPECT_EQ(run_without_room(untouched_after_streaks), 0)
      << "streaks must leave the picture as it was";
   EXPECT_EQ(run_without_room(raw_after_noise), 0)
      << "noise must keep the raw values";
   EXPECT_EQ(run_without_room(untouched_after_peace), 0)
      << "the overlay must leave the picture as it was";
}

}  // namespace
