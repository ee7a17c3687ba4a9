/* One scene per monitor in the full-screen picture. */
#include "app/monitors.h"
#include "scene/cancel.h"
#include "scene/scene.h"
#include "scene/styles.h"

/* area, overlap:
 *  A rectangle's area in pixels; whether two rectangles share a pixel.
 */
static long area(const RECT *r)
{
   return (r->right - r->left) * (r->bottom - r->top);
}

static bool overlap(const RECT *a, const RECT *b)
{
   return a->left < b->right && b->left < a->right &&
          a->top < b->bottom && b->top < a->bottom;
}

int scene_regions(const RECT *monitors, int n, int w, int h, RECT *out)
{
   RECT cut[MONITORS_ASKED];
   int group[MONITORS_ASKED];
   int m = 0, count = 0;

   // Each monitor is clipped to the screen and dropped when nothing is left: {-100, 0, 1920, 1080}
   // on a 1920 x 1080 screen becomes {0, 0, 1920, 1080}. Only the first MONITORS_ASKED are looked
   // at.
   for (int i = 0; i < n && m < MONITORS_ASKED; i++) {
      RECT r = monitors[i];
      if (r.left < 0)
         r.left = 0;
      if (r.top < 0)
         r.top = 0;
      if (r.right > w)
         r.right = w;
      if (r.bottom > h)
         r.bottom = h;
      if (r.left < r.right && r.top < r.bottom)
         cut[m++] = r;
   }

   /* groups of overlapping monitors: merge labels until nothing changes */
   for (int i = 0; i < m; i++)
      group[i] = i;
   // Each merge relabels the higher label to the lower, so a group ends labelled with its lowest
   // member's index: with 0 and 1 each overlapping 2 but not each other, all three end as 0.
   for (int changed = 1; changed; ) {
      changed = 0;
      for (int i = 0; i < m; i++)
         for (int j = i + 1; j < m; j++)
            if (group[i] != group[j] && overlap(&cut[i], &cut[j])) {
               int from = group[j] > group[i] ? group[j] : group[i];
               int to = group[j] > group[i] ? group[i] : group[j];
               for (int k = 0; k < m; k++)
                  if (group[k] == from)
                     group[k] = to;
               changed = 1;
            }
   }

   // Labels are indices, so g over 0..m-1 meets each group once, in order of its lowest member;
   // the strict > keeps the first of equal areas.
   for (int g = 0; g < m && count < SCENE_REGIONS_MAX; g++) {
      int best = -1;
      for (int i = 0; i < m; i++)
         if (group[i] == g && (best < 0 || area(&cut[i]) > area(&cut[best])))
            best = i;
      if (best >= 0)
         out[count++] = cut[best];
   }
   return count;
}

int build_region_scene(BITMAP *target)
{
   // The unsigned cast sends a negative style out of range too, so it falls back to 0.
   int s = ((unsigned int)style < STYLE_COUNT) ? style : 0;

   style_table[s].draw(0, target);
   if (ss_cancelled())
      return -1;
   if (image == 1)
      draw_image_peace(target);
   return 0;
}

int build_output_scene(BITMAP *target, const RECT *monitors, int n)
{
   RECT regions[SCENE_REGIONS_MAX];
   // Fewer than two monitors leave count 0, so one scene covers the whole target.
   int count = n >= 2 ? scene_regions(monitors, n, target->w, target->h, regions) : 0;

   // One region covering all of target, as with fully mirrored outputs, also gets a single scene,
   // without clearing.
   if (count == 0 || (count == 1 && regions[0].left == 0 && regions[0].top == 0 &&
                      regions[0].right == target->w && regions[0].bottom == target->h))
      return build_region_scene(target);

   // Cleared first so that gaps no monitor shows stay at index 0.
   clear_bitmap(target);
   for (int i = 0; i < count; i++) {
      BITMAP *part = create_sub_bitmap(target, regions[i].left, regions[i].top,
                                       regions[i].right - regions[i].left,
                                       regions[i].bottom - regions[i].top);
      // A part that cannot be made is skipped and stays cleared.
      if (!part)
         continue;
      int stopped = build_region_scene(part);
      destroy_bitmap(part);
      // A stop ends the loop at once; later regions stay cleared.
      if (stopped)
         return -1;
   }
   return 0;
}
