/* The two raster styles: Outward Streaks and Random Noise.
 *
 * Both work on the target's rows directly and use one temporary bitmap of
 * the target's size that lives only for the call.
 */
#include <math.h>
#include <stdlib.h>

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

struct smooth_job {
   BITMAP *target, *tmp;
   unsigned short *columns[2];   /* per band: five-row column sums */
};

/* smooth_noise_band:
 *  The smoothing of the interior rows among y0..y1-1, as in the pass
 *  above, with the five-row sum of every column kept for the whole row and
 *  moved down one row at a time (the row leaving it out, the row entering
 *  it in); the window then slides along these sums.
 */
static void smooth_noise_band(void *ctx, int y0, int y1, int own)
{
   smooth_job *job = (smooth_job *)ctx;
   BITMAP *target = job->target;
   unsigned short *col = job->columns[own];
   int w = target->w;
   int h = target->h;

   if (y0 < 2)
      y0 = 2;
   if (y1 > h - 2)
      y1 = h - 2;
   if (w < 5 || y0 >= y1)
      return;

   const unsigned char *const rows[5] = {
      target->line[y0 - 2], target->line[y0 - 1], target->line[y0],
      target->line[y0 + 1], target->line[y0 + 2]
   };
   for (int x = 0; x < w; x++)
      col[x] = (unsigned short)column_sum5(rows, x);

   for (int y = y0; ; ) {
      unsigned char *dst = job->tmp->line[y];
      int sum = col[0] + col[1] + col[2] + col[3] + col[4];

      dst[2] = (unsigned char)(sum / 64);
      for (int x = 3; x < w - 2; x++) {
         sum += col[x + 2] - col[x - 3];
         dst[x] = (unsigned char)(sum / 64);
      }
      if (++y >= y1 || band_stopped(own))
         break;

      const unsigned char *out = target->line[y - 3];
      const unsigned char *in = target->line[y + 2];
      for (int x = 0; x < w; x++)
         col[x] = (unsigned short)(col[x] + in[x] - out[x]);
   }
}

/* smooth_noise_pass:
 *  The same pass as smooth_noise_pass_reference, in two bands of rows at
 *  once.
 */
static void smooth_noise_pass(BITMAP *target, BITMAP *tmp)
{
   unsigned short *space = (unsigned short *)malloc(sizeof(unsigned short) * 2 * (size_t)target->w);
   smooth_job job;

   if (!space) {
      smooth_noise_pass_reference(target, tmp);
      return;
   }
   job.target = target;
   job.tmp = tmp;
   job.columns[0] = space;
   job.columns[1] = space + target->w;
   run_in_bands(smooth_noise_band, &job, target->h, target->h / 2);
   free(space);
   blit(tmp, target, 0, 0, 0, 0, target->w, target->h);
}

/* fill_raw_noise_run:
 *  The same values as fill_raw_noise, taken from rand in one run.
 */
static void fill_raw_noise_run(BITMAP *target)
{
   rand_run_begin();
   for (int y = 0; y < target->h && !ss_cancelled(); y++)
      rand_run_mod64(target->line[y], target->w);
   rand_run_end();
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

   tmp = create_bitmap(target->w, target->h);
   if (!tmp)
      return;
   clear_bitmap(tmp);

   smooth_noise_pass(target, tmp);
   smooth_noise_pass(target, tmp);

   destroy_bitmap(tmp);
}
