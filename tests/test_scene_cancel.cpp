/* Stopping a scene while it is built: a check that never fires changes no
 * pixel, and one that fires ends even the longest moire at once.
 */
#include "scene/cancel.h"
#include "scene/scene.h"
#include "scene/styles.h"
#include "support/allegro_none.h"

#include <gtest/gtest.h>

namespace {

int calls;
int fire_after;

int count_and_maybe_fire(void)
{
   calls++;
   return fire_after >= 0 && calls > fire_after;
}

class SceneCancel : public ::testing::TestWithParam<int> {
protected:
   void SetUp() override
   {
      ASSERT_TRUE(init_allegro_none());
      calls = 0;
      fire_after = -1;
      moire_steps = 2000;
      image = 1;
      ss_set_cancel(NULL);
   }
   void TearDown() override
   {
      ss_set_cancel(NULL);
      if (buffer)
         destroy_bitmap(buffer);
      buffer = NULL;
      moire_steps = 2000;
      image = 0;
      style = 6;
   }
};

/* build:
 *  A fresh 160 x 120 scene of style s under the current check, seeded so
 *  that noise repeats.
 */
BITMAP *build(int s, int *result)
{
   buffer = make_filled(160, 120, 3);
   style = s;
   srand(7);
   *result = ss_init();
   BITMAP *b = buffer;
   buffer = NULL;
   return b;
}

TEST_P(SceneCancel, NeverFiringCheckChangesNothing)
{
   int r0, r1;
   BITMAP *plain = build(GetParam(), &r0);
   ss_set_cancel(count_and_maybe_fire);
   BITMAP *checked = build(GetParam(), &r1);

   EXPECT_EQ(r0, 0);
   EXPECT_EQ(r1, 0);
   EXPECT_TRUE(same_pixels(plain, checked));
   destroy_bitmap(plain);
   destroy_bitmap(checked);
}

INSTANTIATE_TEST_SUITE_P(AllStyles, SceneCancel, ::testing::Range(0, STYLE_COUNT));

/* The slow builders ask between shapes or rows; once the check fires they
 * stop, it is not asked again, and the scene reports the stop. */
TEST_F(SceneCancel, FiringCheckStopsSlowStyles)
{
   const int slow[] = { 0, 3, 5, 6, 7 };

   for (int s : slow) {
      int r;
      calls = 0;
      fire_after = 3;
      ss_set_cancel(count_and_maybe_fire);
      BITMAP *b = build(s, &r);
      EXPECT_EQ(r, -1) << "style " << s;
      EXPECT_EQ(calls, 4) << "style " << s;
      EXPECT_EQ(ss_cancelled(), -1);
      destroy_bitmap(b);
   }
}

TEST_F(SceneCancel, LongestMoireEndsWhenAsked)
{
   int r;
   moire_steps = 33554431;
   fire_after = 1000;
   ss_set_cancel(count_and_maybe_fire);
   BITMAP *b = build(5, &r);

   EXPECT_EQ(r, -1);
   EXPECT_EQ(calls, 1001);
   destroy_bitmap(b);
}

TEST_F(SceneCancel, NewRegistrationClearsAnEarlierStop)
{
   int r;
   fire_after = 0;
   ss_set_cancel(count_and_maybe_fire);
   EXPECT_EQ(ss_cancelled(), -1);
   ss_set_cancel(NULL);
   EXPECT_EQ(ss_cancelled(), 0);
   BITMAP *b = build(0, &r);
   EXPECT_EQ(r, 0);
   destroy_bitmap(b);
}

}  // namespace
