/* The library's midpoint circle as tables of steps. The loop is the one
 * circle and circlefill run on memory bitmaps: x from 0, y from r, the
 * decision term df with its increments d_e and d_se.
 */
#include "scene/circle_steps.h"

/* The loop's state: the point (cx, cy), the decision term and its two
 * increments. */
struct midpoint {
   int cx, cy, df, d_e, d_se;
};

static void midpoint_start(midpoint *m, int r)
{
   m->cx = 0;
   m->cy = r;
   m->df = 1 - r;
   m->d_e = 3;
   m->d_se = -2 * r + 5;
}

/* midpoint_advance:
 *  One step of the loop: x rises by one, and y falls by one when the
 *  decision term says so; non-zero when y fell.
 */
static int midpoint_advance(midpoint *m)
{
   int fell = (m->df >= 0);

   if (!fell) {
      m->df += m->d_e;
      m->d_e += 2;
      m->d_se += 2;
   }
   else {
      m->df += m->d_se;
      m->d_e += 2;
      m->d_se += 4;
      m->cy--;
   }
   m->cx++;
   return fell;
}

int circle_steps(int r, int *sx, int *sy)
{
   midpoint m;
   int n = 0;

   midpoint_start(&m, r);
   do {
      if (sx) {
         sx[n] = m.cx;
         sy[n] = m.cy;
      }
      n++;
      midpoint_advance(&m);
   } while (m.cx <= m.cy);
   return n;
}

/* circlefill fills the rows +-cx with half-width cy at every step, and the
 * rows +-cy with half-width cx at the last step before y falls. The spans
 * are all centred, so a row's union is its widest span.
 */
void disc_half_widths(int r, int *hw)
{
   midpoint m;

   for (int d = 0; d <= r; d++)
      hw[d] = -1;
   midpoint_start(&m, r);
   do {
      int cx = m.cx, cy = m.cy;

      if (cy > hw[cx])
         hw[cx] = cy;
      if (midpoint_advance(&m) && cx != cy && cx > hw[cy])
         hw[cy] = cx;
   } while (m.cx <= m.cy);
}

/* step_range:
 *  The steps i in [*from, *to) for which lo <= base + sign * v[i] < hi,
 *  narrowed in place. v is monotone over i (rising when rising is set,
 *  else falling), so the steps inside form one run, found by bisection.
 */
static void step_range(const int *v, int base, int sign, int rising,
                       int lo, int hi, int *from, int *to)
{
   /* value(i) rises with i when sign and direction agree */
   int up = (sign > 0) == (rising != 0);
   int a = *from, b = *to;

   /* first step whose value reaches the range from the side it starts on */
   int l = a, h = b;
   while (l < h) {
      int m = l + (h - l) / 2;
      int val = base + sign * v[m];
      if (up ? val >= lo : val < hi)
         h = m;
      else
         l = m + 1;
   }
   a = l;
   /* first step past the range on the other side */
   l = a;
   h = b;
   while (l < h) {
      int m = l + (h - l) / 2;
      int val = base + sign * v[m];
      if (up ? val >= hi : val < lo)
         h = m;
      else
         l = m + 1;
   }
   *from = a;
   *to = l;
}

/* plot_run:
 *  Writes c at (x + su * u[i], y + sv * v[i]) for the steps of [0, n) that
 *  fall inside columns 0..w-1 and rows y0..y1-1; u_rising tells whether u
 *  is the rising table (v is then the falling one).
 */
static void plot_run(BITMAP *bmp, int x, int y, const int *u, int su,
                     const int *v, int sv, int u_rising, int n,
                     int y0, int y1, int c)
{
   int from = 0, to = n;

   step_range(u, x, su, u_rising, 0, bmp->w, &from, &to);
   step_range(v, y, sv, !u_rising, y0, y1, &from, &to);
   for (int i = from; i < to; i++)
      bmp->line[y + sv * v[i]][x + su * u[i]] = (unsigned char)c;
}

/* The eight octants are plotted one after the other. Where two of them meet
 * (x = 0, y = 0 or x = y) they plot the same pixel with the same index,
 * which the library skips and which changes nothing here.
 */
void draw_circle_steps(BITMAP *bmp, int x, int y, const int *sx, const int *sy,
                       int n, int y0, int y1, int c)
{
   if (y0 < 0)
      y0 = 0;
   if (y1 > bmp->h)
      y1 = bmp->h;
   if (y0 >= y1 || n <= 0)
      return;

   for (int s = 0; s < 4; s++) {
      int su = (s & 1) ? -1 : 1;
      int sv = (s & 2) ? -1 : 1;

      plot_run(bmp, x, y, sx, su, sy, sv, 1, n, y0, y1, c);
      plot_run(bmp, x, y, sy, su, sx, sv, 0, n, y0, y1, c);
   }
}
