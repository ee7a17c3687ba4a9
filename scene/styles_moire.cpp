/* Moire Pattern: circles of radius w/2 whose centres walk clockwise round
 * a circle of radius w/2 about the middle.
 *
 * The position along the turn is a single-precision accumulator g on a
 * scale of 0..256. The centres are formed in extended precision so that
 * exact quarter turns land where the arithmetic puts them (cos(pi/2) is a
 * tiny positive number, so 400 - 400 cos(a) cuts to 399).
 */
#include "scene/bands.h"
#include "scene/cancel.h"
#include "scene/circle_steps.h"
#include "scene/moire.h"
#include "scene/scene.h"
#include "scene/styles.h"
#include "scene/styles_reference.h"

#include <math.h>
#include <stdlib.h>

static const double moire_pi = 3.141592653589793;

double moire_step(int steps)
{
   if (steps <= 0 || steps >= MOIRE_MAX_STEPS)
      return HUGE_VAL;
   return 256.0 / steps;
}

int moire_advance(float *g, double q)
{
   double s = (double)*g + q;

   if (s < 256.0) {
      *g = (float)s;
      return -1;
   }
   return 0;
}

void moire_centre(float g, int w, int h, int *x, int *y)
{
   int r = w / 2;
   long double angle = (long double)moire_pi * (long double)g * (1.0L / 128);
   double a = (double)angle;
   long double c = cos(a);
   long double s = sin(a);

   *x = (int)((long double)(w / 2) - c * (long double)r);
   *y = (int)((long double)(h / 2) - s * (long double)r);
}

void draw_style_moire_reference(int start, BITMAP *target)
{
   int r = target->w / 2;
   double q = moire_step(moire_steps);
   float g = 0.0f;
   unsigned char k = (unsigned char)start;
   int x, y;

   do {
      moire_centre(g, target->w, target->h, &x, &y);
      circle(target, x, y, r, k);
      k++;
   } while (moire_advance(&g, q) && !ss_cancelled());
}

struct moire_job {
   BITMAP *target;
   int start;
   double q;
   const int *sx, *sy;   /* the steps of a circle of radius w/2 */
   int n;
};

/* draw_moire_band:
 *  Every circle of the pattern, in order, on rows y0..y1-1 only.
 */
static void draw_moire_band(void *ctx, int y0, int y1, const band_side *side)
{
   moire_job *job = (moire_job *)ctx;
   BITMAP *bmp = job->target;
   float g = 0.0f;
   unsigned char k = (unsigned char)job->start;
   int x, y;

   do {
      moire_centre(g, bmp->w, bmp->h, &x, &y);
      draw_circle_steps(bmp, x, y, job->sx, job->sy, job->n, y0, y1, k);
      k++;
   } while (moire_advance(&g, job->q) && !band_stopped(side));
}

/* draw_style_moire:
 *  One circle outline per accumulator value, index start, start+1, ...;
 *  about moire_steps circles. Pixels on no circle keep their value. The
 *  circles share one radius, so its steps are worked out once; each
 *  circle then writes only its pixels inside the picture, over two bands
 *  of rows.
 */
void draw_style_moire(int start, BITMAP *target)
{
   int r = target->w / 2;
   int n = circle_steps(r, NULL, NULL);
   int *steps = (int *)malloc(sizeof(int) * 2 * (size_t)n);
   moire_job job;

   if (!steps) {
      draw_style_moire_reference(start, target);
      return;
   }
   job.target = target;
   job.start = start;
   job.q = moire_step(moire_steps);
   job.sx = steps;
   job.sy = steps + n;
   job.n = circle_steps(r, steps, steps + n);
   run_in_bands(draw_moire_band, &job, target->h, target->h / 2);
   free(steps);
}
