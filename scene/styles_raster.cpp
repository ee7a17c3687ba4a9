/* The two raster styles: Outward Streaks and Random Noise.
 *
 * Both work on the target's rows directly and use one temporary bitmap of
 * the target's size that lives only for the call.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "scene/bands.h"
#include "scene/cancel.h"
#include "scene/rand_run.h"
#include "scene/styles.h"
#include "scene/styles_reference.h"

#define STREAK_PI 3.141592653589793

/* draw_streak_lines:
 *  Draws the 256 rays of the wheel into tmp (cleared beforehand): ray a runs
 *  from the centre towards the ellipse of semi-axes w and h at the angle
 *  a * pi / 128, clockwise on screen, with index a. Later rays win where
 *  rays share pixels. The counter is single precision on purpose.
 */
static void draw_streak_lines(BITMAP *tmp)
{
   int w = tmp->w;
   int h = tmp->h;
   float a;

   for (a = 0.0f; a < 256.0f; a += 1.0f) {
      double angle = (double)a * STREAK_PI * (1.0 / 128.0);
      int ex = (int)(cos(angle) * w + w / 2);
      int ey = (int)(sin(angle) * h + h / 2);

      line(tmp, w / 2, h / 2, ex, ey, (int)a);
   }
}

/* scan_streak_pixel:
 *  One step of the row fill: a non-zero ray pixel v becomes the current
 *  index, and the first one met in a row also becomes the carried index.
 *  Returns the index to write.
 */
static inline unsigned char scan_streak_pixel(unsigned char v, int *first_hit,
                                              unsigned char *carried,
                                              unsigned char *current)
{
   if (v != 0) {
      if (!*first_hit) {
         *first_hit = TRUE;
         *carried = v;
      }
      *current = v;
   }
   return *current;
}

/* fill_streak_rows:
 *  Spreads the rays of tmp over target row by row: from the centre column
 *  to the right edge, then from the centre column to the left edge, each
 *  pixel taking the last ray index met. A row that meets no ray before a
 *  pixel uses the index carried over from earlier rows: the first ray
 *  pixel met in the previous row that had one, 0 in the first row.
 */
static void fill_streak_rows(BITMAP *tmp, BITMAP *target)
{
   int w = target->w;
   int h = target->h;
   unsigned char carried = 0;
   int x, y;

   for (y = 0; y < h && !ss_cancelled(); y++) {
      const unsigned char *src = tmp->line[y];
      unsigned char *dst = target->line[y];
      unsigned char current = carried;
      int first_hit = FALSE;

      for (x = w / 2; x < w; x++)
         dst[x] = scan_streak_pixel(src[x], &first_hit, &carried, &current);
      for (x = w / 2; x >= 0; x--)
         dst[x] = scan_streak_pixel(src[x], &first_hit, &carried, &current);
   }
}

/* draw_style_streaks:
 *  Outward Streaks: a wheel of sectors around the centre whose index grows
 *  clockwise, 255 meeting 1 on the ray pointing right. start is ignored.
 *  Every pixel of target is written; when the temporary bitmap cannot be
 *  made, target is left untouched.
 */
void draw_style_streaks(int start, BITMAP *target)
{
   BITMAP *tmp;

   (void)start;

   tmp = create_bitmap(target->w, target->h);
   if (!tmp)
      return;
   clear_bitmap(tmp);

   draw_streak_lines(tmp);
   fill_streak_rows(tmp, target);

   destroy_bitmap(tmp);
}

/* fill_raw_noise:
 *  Sets every pixel of target to rand() % 64, row by row from the top,
 *  left to right: exactly w * h values from the generator, never seeded
 *  here.
 */
static void fill_raw_noise(BITMAP *target)
{
   int x, y;

   for (y = 0; y < target->h && !ss_cancelled(); y++) {
      unsigned char *row = target->line[y];

      for (x = 0; x < target->w; x++)
         row[x] = (unsigned char)(rand() % 64);
   }
}

/* column_sum5:
 *  Sum of column x over the five rows r[0..4].
 */
static inline int column_sum5(const unsigned char *const r[5], int x)
{
   return r[0][x] + r[1][x] + r[2][x] + r[3][x] + r[4][x];
}

/* smooth_noise_pass_reference:
 *  One smoothing pass: every interior pixel of tmp (two pixels or more from
 *  each edge) gets the sum of the 5x5 window of target around it divided by
 *  64, remainder dropped. Then all of tmp is copied onto target, so the
 *  two-pixel frame of target takes whatever tmp holds there (0 after the
 *  clear). Reads come only from target, writes only to tmp.
 *
 *  The window sum slides along the row: five column sums are kept in a
 *  ring (column k in slot k % 5), and each step swaps the column leaving
 *  the window for the one entering it. The sum is exact, so the result is
 *  the same as adding up all 25 values at every pixel.
 */
static void smooth_noise_pass_reference(BITMAP *target, BITMAP *tmp)
{
   int w = target->w;
   int h = target->h;
   int x, y, k;

   for (y = 2; y < h - 2 && w >= 5 && !ss_cancelled(); y++) {
      const unsigned char *const rows[5] = {
         target->line[y - 2], target->line[y - 1], target->line[y],
         target->line[y + 1], target->line[y + 2]
      };
      unsigned char *dst = tmp->line[y];
      int ring[5];
      int sum = 0;

      for (k = 0; k < 5; k++) {
         ring[k] = column_sum5(rows, k);
         sum += ring[k];
      }
      for (x = 2; x < w - 2; x++) {
         dst[x] = (unsigned char)(sum / 64);
         if (x + 3 < w) {
            int entering = column_sum5(rows, x + 3);
            int slot = (x + 3) % 5;

            sum += entering - ring[slot];
            ring[slot] = entering;
         }
      }
   }

   blit(tmp, target, 0, 0, 0, 0, w, h);
}

/* smooth_row:
 *  One smoothed row: out[x] = (sum of the 5x5 window of rows[0..4] around
 *  column x) / 64 for x = 2..w-3, and 0 in columns 0, 1, w-2 and w-1. col
 *  is scratch for w column sums. The loops are plain enough to vectorise.
 */
static void smooth_row(const unsigned char *const rows[5], unsigned char *out,
                       unsigned short *col, int w)
{
   for (int x = 0; x < w; x++)
      col[x] = (unsigned short)(rows[0][x] + rows[1][x] + rows[2][x] + rows[3][x] + rows[4][x]);
   for (int x = 2; x < w - 2; x++)
      out[x] = (unsigned char)((col[x - 2] + col[x - 1] + col[x] + col[x + 1] + col[x + 2]) >> 6);
   out[0] = out[1] = out[w - 2] = out[w - 1] = 0;
}

#define NOISE_RING 8     /* first-pass rows kept, a power of two */
#define NOISE_REACH 4    /* raw rows a band reads beyond its own */

struct noise_band {
   int y0, y1;
   unsigned char *ring;     /* NOISE_RING first-pass rows */
   unsigned char *outside;  /* raw rows y0-4..y0-1, then y1..y1+3 */
   unsigned short *col;
};

struct noise_job {
   BITMAP *target;
   const unsigned char *zero;   /* a row of zeros */
   noise_band band[2];
};

/* raw_row:
 *  Raw noise row y as the band sees it: its own rows in the picture, the
 *  rows beyond it from the copies taken before any band began.
 */
static const unsigned char *raw_row(const noise_job *job, const noise_band *b, int y)
{
   int w = job->target->w;

   if (y >= b->y0 && y < b->y1)
      return job->target->line[y];
   if (y < b->y0)
      return b->outside + (size_t)(y - (b->y0 - NOISE_REACH)) * w;
   return b->outside + (size_t)(NOISE_REACH + y - b->y1) * w;
}

/* first_pass_row:
 *  Row r of the first pass (0 in the frame), from the band's ring.
 */
static const unsigned char *first_pass_row(const noise_job *job, const noise_band *b, int r)
{
   if (r < 2 || r >= job->target->h - 2)
      return job->zero;
   return b->ring + (size_t)(r & (NOISE_RING - 1)) * job->target->w;
}

/* smooth_noise_band:
 *  Both smoothing passes for rows y0..y1-1, written over the raw noise in
 *  place: the first pass's rows are made just ahead of the second pass
 *  into a small ring, so a raw row is overwritten only once no first-pass
 *  row still needs it. The frame rows at the top are cleared last, since
 *  the first pass reads them.
 */
static void smooth_noise_band(void *ctx, int, int, const band_side *side)
{
   noise_job *job = (noise_job *)ctx;
   noise_band *b = &job->band[side->own];
   BITMAP *target = job->target;
   int w = target->w, h = target->h;
   int next = b->y0 - 2 > 2 ? b->y0 - 2 : 2;   /* next first-pass row */

   for (int y = b->y0; y < b->y1 && !band_stopped(side); y++) {
      if (y < 2)
         continue;
      if (y >= h - 2) {
         memset(target->line[y], 0, (size_t)w);
         continue;
      }
      for (; next <= y + 2 && next < h - 2; next++) {
         const unsigned char *const rows[5] = {
            raw_row(job, b, next - 2), raw_row(job, b, next - 1), raw_row(job, b, next),
            raw_row(job, b, next + 1), raw_row(job, b, next + 2)
         };
         smooth_row(rows, b->ring + (size_t)(next & (NOISE_RING - 1)) * w, b->col, w);
      }
      const unsigned char *const rows[5] = {
         first_pass_row(job, b, y - 2), first_pass_row(job, b, y - 1), first_pass_row(job, b, y),
         first_pass_row(job, b, y + 1), first_pass_row(job, b, y + 2)
      };
      smooth_row(rows, target->line[y], b->col, w);
   }
   for (int y = b->y0; y < b->y1 && y < 2; y++)
      memset(target->line[y], 0, (size_t)w);
}

/* smooth_noise_fast:
 *  Both smoothing passes over target (w and h of 5 or more), in two bands
 *  of rows at once, with no picture-sized scratch: the same picture as two
 *  reference passes. -1 when its scratch space cannot be had, nothing
 *  drawn then.
 */
static int smooth_noise_fast(BITMAP *target)
{
   int w = target->w, h = target->h;
   int split = h / 2;
   size_t band_bytes = (size_t)w * (NOISE_RING + 2 * NOISE_REACH) + sizeof(unsigned short) * w;
   unsigned char *space = (unsigned char *)calloc(2 * band_bytes + (size_t)w, 1);
   noise_job job;

   if (!space)
      return -1;
   job.target = target;
   job.zero = space + 2 * band_bytes;
   for (int i = 0; i < 2; i++) {
      noise_band *b = &job.band[i];
      unsigned char *at = space + i * band_bytes;

      b->y0 = i ? split : 0;
      b->y1 = i ? h : split;
      b->ring = at;
      b->outside = at + (size_t)w * NOISE_RING;
      b->col = (unsigned short *)(at + (size_t)w * (NOISE_RING + 2 * NOISE_REACH));
      for (int k = 0; k < NOISE_REACH; k++) {
         int lo = b->y0 - NOISE_REACH + k, hi = b->y1 + k;
         if (lo >= 0)
            memcpy(b->outside + (size_t)k * w, target->line[lo], (size_t)w);
         if (hi < h)
            memcpy(b->outside + (size_t)(NOISE_REACH + k) * w, target->line[hi], (size_t)w);
      }
   }
   run_in_bands(smooth_noise_band, &job, h, split);
   free(space);
   return 0;
}

/* fill_raw_noise_run:
 *  The same values as fill_raw_noise, taken from rand in one run.
 */
static void fill_raw_noise_run(BITMAP *target)
{
   rand_run run;

   rand_run_begin(&run);
   for (int y = 0; y < target->h && !ss_cancelled(); y++)
      rand_run_mod64(&run, target->line[y], target->w);
   rand_run_end(&run);
}

void draw_style_noise_reference(int start, BITMAP *target)
{
   BITMAP *tmp;

   (void)start;

   fill_raw_noise(target);

   tmp = create_bitmap(target->w, target->h);
   if (!tmp)
      return;
   clear_bitmap(tmp);

   smooth_noise_pass_reference(target, tmp);
   smooth_noise_pass_reference(target, tmp);

   destroy_bitmap(tmp);
}

/* draw_style_noise:
 *  Random Noise: raw values 0..63 from rand, smoothed twice, which leaves
 *  0..9 inside a two-pixel frame of 0. start is ignored. When the
 *  temporary bitmap cannot be made, the raw noise stays as the picture.
 *  The raw values come from rand in one run, and each pass smooths two
 *  bands of rows at once.
 */
void draw_style_noise(int start, BITMAP *target)
{
   BITMAP *tmp;

   (void)start;

   fill_raw_noise_run(target);

   /* The smoothing below needs no temporary picture, but one is still
    * made (and left untouched) so that a picture too large for memory
    * keeps its raw noise, as the plain drawing does. */
   tmp = create_bitmap(target->w, target->h);
   if (!tmp)
      return;

   if (target->w < 5 || target->h < 5 || smooth_noise_fast(target) != 0) {
      clear_bitmap(tmp);
      smooth_noise_pass_reference(target, tmp);
      smooth_noise_pass_reference(target, tmp);
   }

   destroy_bitmap(tmp);
}
