/* The peace symbol overlay: its shape at several heights, the two ways of
 * composing it, emboss distances, and pictures narrower than high.
 */
#include <gtest/gtest.h>

#include "scene/scene.h"
#include "scene/styles.h"
#include "tests/support/allegro_none.h"

namespace {

class PeaceTest : public ::testing::Test {
protected:
   void SetUp() override { ASSERT_TRUE(init_allegro_none()); }
   void TearDown() override
   {
      emboss_distance = 128;
      image_direction = 1;
   }
};

/* The symbol as its outline and fill table reads, the legs' end points
 * taken as truncated fractions of the leg length 2 * (H / 3).
 */
BITMAP *reference_symbol(int H, int e)
{
   BITMAP *img = create_bitmap(H, H);
   int c = H / 2, a = H / 12, b = H / 6, q = H / 24;
   double L = 2 * (H / 3);
   int rx = (int)(c + 0.4 * L), ry = (int)((c + q) + 0.4 * L);

   clear_to_color(img, 0);
   circle(img, c, c, c - a, e);
   circle(img, c, c, c - b, e);
   floodfill(img, c, a + 1, e);
   line(img, c - q, b, c - q, H - b, e);
   line(img, c + q, b, c + q, H - b, e);
   floodfill(img, c, c, e);
   line(img, c, c - a, (int)(c - 0.5 * L), (int)((c - a) + 0.5 * L), e);
   line(img, c, c + q, 2 * c - rx - 1, ry + 1, e);   /* one longer than the right */
   floodfill(img, c - q - 1, c + q + 2, e);
   line(img, c, c - a, (int)(c + 0.5 * L), (int)((c - a) + 0.5 * L), e);
   line(img, c, c + q, rx, ry, e);
   floodfill(img, c + q + 1, c + q + 2, e);
   return img;
}

/* Runs the overlay on a w x h target holding the pattern k (or zeros when
 * k < 0) with the given settings.
 */
BITMAP *overlay(int w, int h, int k, int e, int same)
{
   BITMAP *target = create_bitmap(w, h);
   if (k < 0)
      clear_to_color(target, 0);
   else
      fill_pattern(target, k);
   emboss_distance = e;
   image_direction = same;
   draw_image_peace(target);
   return target;
}

TEST_F(PeaceTest, SymbolShapeMatchesTheDrawingTableAtManyHeights)
{
   const int heights[] = { 1, 2, 3, 5, 11, 12, 20, 23, 24, 25, 36, 47, 48,
                           49, 100, 112, 113, 480, 768, 1080 };
   for (int H : heights) {
      SCOPED_TRACE(testing::Message() << "H " << H);
      BITMAP *got = overlay(H, H, -1, 128, 1);
      BITMAP *want = reference_symbol(H, 128);
      EXPECT_TRUE(same_pixels(got, want));
      destroy_bitmap(want);
      destroy_bitmap(got);
   }
}

struct probe {
   int x, y;     /* in symbol coordinates */
   int inside;   /* 1 when the symbol covers it */
};

TEST_F(PeaceTest, SymbolGeometryAtKnownHeights)
{
   struct geometry_case {
      int w, H, x0;
      std::vector<probe> probes;
   } cases[] = {
      /* c 384, ring radii 320 and 256, stem columns 352..416 from row 128,
       * upper leg edges from (384, 320), lower ones from (384, 416). */
      { 1024, 768, 128,
        { { 384, 63, 0 }, { 384, 64, 1 }, { 384, 65, 1 }, { 384, 127, 1 },
          { 384, 128, 1 }, { 351, 300, 0 }, { 352, 300, 1 }, { 416, 300, 1 },
          { 417, 300, 0 }, { 384, 640, 1 }, { 200, 400, 0 }, { 200, 530, 1 },
          { 568, 400, 0 }, { 568, 530, 1 }, { 480, 560, 0 }, { 288, 560, 0 },
          { 351, 418, 1 }, { 417, 418, 1 }, { 0, 384, 0 }, { 63, 384, 0 },
          { 64, 384, 1 }, { 704, 384, 1 }, { 705, 384, 0 } } },
      /* c 56, H/12 9, H/6 18, H/24 4, t 37, m 29. */
      { 152, 112, 20,
        { { 56, 8, 0 }, { 56, 9, 1 }, { 52, 40, 1 }, { 60, 40, 1 },
          { 51, 40, 0 }, { 61, 40, 0 }, { 40, 70, 1 }, { 72, 70, 1 },
          { 40, 58, 0 } } },
      /* Heights 24 to 47: the legs' fills start on their lower edges and
       * the legs stay outlines. */
      { 36, 36, 0,
        { { 12, 21, 1 }, { 12, 25, 1 }, { 12, 23, 0 }, { 17, 10, 1 },
          { 18, 10, 1 }, { 19, 10, 1 }, { 16, 10, 0 } } },
      /* From 48 on they are filled bands. */
      { 48, 48, 0, { { 16, 28, 1 }, { 16, 31, 1 }, { 16, 34, 1 }, { 32, 31, 1 } } },
      /* Below 24: the stem is one line on column c, not filled. */
      { 20, 20, 0, { { 10, 7, 1 }, { 9, 7, 0 }, { 11, 7, 0 }, { 10, 3, 1 } } },
   };
   for (const geometry_case &g : cases) {
      SCOPED_TRACE(testing::Message() << g.w << "x" << g.H);
      BITMAP *t = overlay(g.w, g.H, -1, 128, 1);
      for (const probe &pr : g.probes)
         EXPECT_EQ(t->line[pr.y][g.x0 + pr.x], pr.inside ? 128 : 0)
            << "symbol pixel (" << pr.x << ", " << pr.y << ")";
      /* Nothing left or right of the square. */
      for (int y = 0; y < g.H; y++) {
         for (int x = 0; x < g.x0; x++)
            ASSERT_EQ(t->line[y][x], 0);
         for (int x = g.x0 + g.H; x < g.w; x++)
            ASSERT_EQ(t->line[y][x], 0);
      }
      destroy_bitmap(t);
   }
}

/* The symbol's mask for a picture: where a distance of 1 changes a zero
 * picture, placed as the overlay places it.
 */
std::vector<bool> symbol_mask(int w, int h)
{
   BITMAP *sym = reference_symbol(h, 1);
   int x0 = w / 2 - h / 2;
   std::vector<bool> mask(w * h, false);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         if (x - x0 >= 0 && x - x0 < h)
            mask[y * w + x] = sym->line[y][x - x0] != 0;
   destroy_bitmap(sym);
   return mask;
}

TEST_F(PeaceTest, CompositionRulesOverAPattern)
{
   struct size_case {
      int w, h;
   } sizes[] = { { 152, 112 }, { 112, 112 }, { 113, 113 }, { 60, 112 },
                 { 61, 113 }, { 7, 30 }, { 1, 24 }, { 300, 50 } };
   const int distances[] = { 1, 44, 77, 128, 255, 300, -1, -300, 0, 256, 512 };
   for (const size_case &s : sizes) {
      std::vector<bool> mask = symbol_mask(s.w, s.h);
      BITMAP *bg = create_bitmap(s.w, s.h);
      fill_pattern(bg, 6);
      for (int e : distances) {
         for (int same = 0; same <= 1; same++) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " E " << e
                         << (same ? " same" : " opposite"));
            BITMAP *t = overlay(s.w, s.h, 6, e, same ? 3 : 0);
            int changed = 0, bad = 0;
            for (int y = 0; y < s.h; y++)
               for (int x = 0; x < s.w; x++) {
                  int b = bg->line[y][x];
                  int want = b;
                  /* A distance of 0 mod 256 draws an empty symbol. */
                  if ((e & 255) != 0 && mask[y * s.w + x])
                     want = same ? (b + e) & 255 : (e - b) & 255;
                  changed += t->line[y][x] != b;
                  if (t->line[y][x] != want && bad++ < 3)
                     ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                                   << (int)t->line[y][x] << ", want " << want;
               }
            EXPECT_EQ(bad, 0);
            if ((e & 255) == 0) {
               EXPECT_EQ(changed, 0);
            }
            else {
               EXPECT_GT(changed, 0);
            }
            destroy_bitmap(t);
         }
      }
      destroy_bitmap(bg);
   }
}

TEST_F(PeaceTest, EmbossDistanceActsModulo256)
{
   struct pair_case {
      int e, same_as;
   } pairs[] = { { 300, 44 }, { 256, 0 }, { 512, 0 }, { -1, 255 }, { 384, 128 } };
   for (const pair_case &pc : pairs) {
      for (int same = 0; same <= 1; same++) {
         SCOPED_TRACE(testing::Message() << pc.e << " vs " << pc.same_as
                      << (same ? " same" : " opposite"));
         BITMAP *a = overlay(152, 112, 8, pc.e, same);
         BITMAP *b = overlay(152, 112, 8, pc.same_as, same);
         EXPECT_TRUE(same_pixels(a, b));
         destroy_bitmap(a);
         destroy_bitmap(b);
      }
   }
   /* A distance of 0 draws no symbol at all, under either rule. */
   for (int same = 0; same <= 1; same++) {
      BITMAP *t = overlay(152, 112, 8, 0, same);
      BITMAP *bg = create_bitmap(152, 112);
      fill_pattern(bg, 8);
      EXPECT_TRUE(same_pixels(t, bg));
      destroy_bitmap(bg);
      destroy_bitmap(t);
   }
}

TEST_F(PeaceTest, OppositeRuleFixedPoints)
{
   /* Inside the symbol, E - k keeps k only where 2k = E (mod 256): 64 and
    * 192 for E = 128, none for an odd E.
    */
   BITMAP *sym = reference_symbol(64, 1);
   const int distances[] = { 128, 77 };
   for (int e : distances) {
      BITMAP *t = create_bitmap(64, 64);
      for (int y = 0; y < 64; y++)
         for (int x = 0; x < 64; x++)
            t->line[y][x] = (unsigned char)(x * 4 + y);
      emboss_distance = e;
      image_direction = 0;
      draw_image_peace(t);
      int kept = 0, inside = 0;
      for (int y = 0; y < 64; y++)
         for (int x = 0; x < 64; x++) {
            if (!sym->line[y][x])
               continue;
            int k = (x * 4 + y) & 255;
            inside++;
            bool keeps = t->line[y][x] == k;
            kept += keeps;
            EXPECT_EQ(keeps, e == 128 && (k == 64 || k == 192))
               << "E " << e << " index " << k;
         }
      EXPECT_GT(inside, 0);
      if (e == 128) {
         EXPECT_GT(kept, 0);
      }
      destroy_bitmap(t);
   }
   destroy_bitmap(sym);
}

TEST_F(PeaceTest, NarrowPictureComposesOnlyItsOwnColumns)
{
   /* Pictures narrower than high, cut out of a larger bitmap: the centred
    * square overhangs both sides and nothing outside the picture changes.
    */
   struct narrow_case {
      int w, h;
   } cases[] = { { 40, 100 }, { 41, 100 }, { 1, 60 }, { 2, 3 }, { 99, 100 } };
   for (const narrow_case &n : cases) {
      for (int same = 0; same <= 1; same++) {
         SCOPED_TRACE(testing::Message() << n.w << "x" << n.h
                      << (same ? " same" : " opposite"));
         BITMAP *parent = create_bitmap(n.w + 8, n.h + 8);
         BITMAP *before = create_bitmap(n.w + 8, n.h + 8);
         fill_pattern(parent, 2);
         blit(parent, before, 0, 0, 0, 0, parent->w, parent->h);
         BITMAP *sub = create_sub_bitmap(parent, 4, 4, n.w, n.h);
         emboss_distance = 99;
         image_direction = same;
         draw_image_peace(sub);

         std::vector<bool> mask = symbol_mask(n.w, n.h);
         for (int y = 0; y < parent->h; y++)
            for (int x = 0; x < parent->w; x++) {
               int b = before->line[y][x];
               int want = b;
               bool in = x >= 4 && y >= 4 && x < 4 + n.w && y < 4 + n.h;
               if (in && mask[(y - 4) * n.w + (x - 4)])
                  want = same ? (b + 99) & 255 : (99 - b) & 255;
               ASSERT_EQ(parent->line[y][x], want)
                  << "pixel (" << x << ", " << y << ")" << (in ? "" : " outside");
            }
         destroy_bitmap(sub);
         destroy_bitmap(before);
         destroy_bitmap(parent);
      }
   }
}

TEST_F(PeaceTest, TallNarrowPicturesMatchTheWholeSymbol)
{
   /* The overlay draws only the columns a narrow picture shows; they must
    * be exactly the columns of the whole symbol, at every height.
    */
   for (int h = 1; h <= 260; h++) {
      const int widths[] = { 1, 2, 3, 4, 5, h / 12, h / 4, h / 3 + 1, h / 2, h - 2, h - 1 };
      for (int w : widths) {
         if (w < 1 || w >= h)
            continue;
         std::vector<bool> mask = symbol_mask(w, h);
         BITMAP *t = overlay(w, h, -1, 7, 1);
         int bad = 0;
         for (int y = 0; y < h && !bad; y++)
            for (int x = 0; x < w && !bad; x++)
               bad = t->line[y][x] != (mask[y * w + x] ? 7 : 0);
         EXPECT_FALSE(bad) << w << "x" << h;
         destroy_bitmap(t);
      }
   }
   for (int h : { 1000, 1001, 4093, 4096 }) {
      for (int w : { 1, 7, 64, 300, 999 }) {
         std::vector<bool> mask = symbol_mask(w, h);
         BITMAP *t = overlay(w, h, -1, 200, 1);
         int bad = 0;
         for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
               bad += t->line[y][x] != (mask[y * w + x] ? 200 : 0);
         EXPECT_EQ(bad, 0) << w << "x" << h;
         destroy_bitmap(t);
      }
   }
}

}  // namespace
