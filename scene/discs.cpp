/* Filled discs, pixel by pixel. Going outward along a row the smallest
 * radius that reaches a pixel never falls, so it is found by stepping a
 * counter; a table then gives the last disc drawn that is at least that
 * large, whose index the pixel ends with.
 */
#include "scene/bands.h"
#include "scene/discs.h"

#include <math.h>
#include <stdlib.h>

/* reach_measure:
 *  L(L-1) + S^2 for offsets (dx, dy) >= 0; -1 for the centre, so that
 *  the least r with r^2 greater than it is the reach.
 */
static inline long long reach_measure(long long dx, long long dy)
{
   if (dx == 0 && dy == 0)
      return -1;
   if (dx >= dy)
      return dx * (dx - 1) + dy * dy;
   return dy * (dy - 1) + dx * dx;
}

int disc_reach(int dx, int dy)
{
   long long m = reach_measure(llabs(dx), llabs(dy));
   long long r = m < 0 ? 0 : (long long)sqrt((double)m);

   while (r > 0 && (r - 1) * (r - 1) > m)
      r--;
   while (r * r <= m)
      r++;
   return (int)r;
}

struct disc_job {
   BITMAP *target;
   int cx, cy;
   const int *last;    /* last[n]: the last disc drawn with radius >= n */
   int rmax;
   int first;
};

/* fill_disc_run:
 *  Pixels x0, x0 + step, ... (count of them) of row, at offsets 0, 1, ...
 *  from the centre column on a row dy away from the centre row; stops at
 *  the first pixel no disc reaches.
 */
static void fill_disc_run(unsigned char *row, int x0, int step, int count,
                          int dy, const disc_job *job)
{
   long long r = disc_reach(0, dy);

   for (int dx = 0; dx < count; dx++) {
      long long m = reach_measure(dx, dy);

      while (r * r <= m)
         r++;
      if (r > job->rmax)
         return;
      row[x0 + step * dx] = (unsigned char)(job->first + job->last[r]);
   }
}

/* fill_disc_band:
 *  The discs' pixels on rows y0..y1-1.
 */
static void fill_disc_band(void *ctx, int y0, int y1, const band_side *side)
{
   disc_job *job = (disc_job *)ctx;
   BITMAP *bmp = job->target;
   int w = bmp->w;
   int cx = job->cx;

   for (int y = y0; y < y1 && !band_stopped(side); y++) {
      int dy = abs(y - job->cy);
      unsigned char *row = bmp->line[y];

      if (cx >= 0 && cx < w) {
         fill_disc_run(row, cx, 1, w - cx, dy, job);
         fill_disc_run(row, cx, -1, cx + 1, dy, job);
      }
   }
}

int fill_discs(BITMAP *target, int cx, int cy, const int *radius, int count,
               int first)
{
   disc_job job;
   int rmax = -1;

   for (int i = 0; i < count; i++)
      if (radius[i] > rmax)
         rmax = radius[i];
   if (rmax < 0)
      return 0;

   int *last = (int *)malloc(sizeof(int) * ((size_t)rmax + 2));
   if (!last)
      return -1;
   for (int n = 0; n <= rmax + 1; n++)
      last[n] = -1;
   for (int i = 0; i < count; i++)
      last[radius[i]] = i;
   for (int n = rmax - 1; n >= 0; n--)
      if (last[n + 1] > last[n])
         last[n] = last[n + 1];

   job.target = target;
   job.cx = cx;
   job.cy = cy;
   job.last = last;
   job.rmax = rmax;
   job.first = first;
   run_in_bands(fill_disc_band, &job, target->h, target->h / 2);
   free(last);
   return 0;
}
