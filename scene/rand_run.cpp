/* Bulk values from rand. The GNU C library's rand is random(); its state
 * is handed over to a private random_data for the run (setstate gives the
 * state array, setstate_r takes it over with its position) and handed back
 * at the end. The additive feedback step is the one random_r performs.
 */
#include "scene/rand_run.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__GLIBC__)

#define RUN_STATE_BYTES 128

static struct random_data run;           /* the generator during a run */
static char run_spare[RUN_STATE_BYTES];  /* where run rests between runs */
static char global_spare[RUN_STATE_BYTES];  /* rand's state during a run */
static char *global_state = NULL;        /* rand's own state array */

void rand_run_begin(void)
{
   struct random_data spare;

   memset(&run, 0, sizeof(run));
   memset(&spare, 0, sizeof(spare));
   initstate_r(1, run_spare, sizeof(run_spare), &run);
   initstate_r(1, global_spare, sizeof(global_spare), &spare);

   /* park rand on a spare state; its own array (position saved in it)
    * comes back and the run takes it over */
   global_state = setstate(global_spare);
   if (!global_state || setstate_r(global_state, &run) != 0) {
      if (global_state)
         setstate(global_state);
      global_state = NULL;
   }
}

void rand_run_mod64(unsigned char *dst, int n)
{
   if (!global_state) {
      for (int i = 0; i < n; i++)
         dst[i] = (unsigned char)(rand() % 64);
      return;
   }
   if (run.rand_type == 0) {
      for (int i = 0; i < n; i++) {
         int32_t v;
         random_r(&run, &v);
         dst[i] = (unsigned char)(v % 64);
      }
      return;
   }

   int32_t *f = run.fptr, *r = run.rptr;
   int32_t *state = run.state, *end = run.end_ptr;

   while (n > 0) {
      int len = n;
      if (end - f < len)
         len = (int)(end - f);
      if (end - r < len)
         len = (int)(end - r);
      for (int i = 0; i < len; i++) {
         uint32_t v = (uint32_t)f[i] + (uint32_t)r[i];
         f[i] = (int32_t)v;
         dst[i] = (unsigned char)((v >> 1) & 63);
      }
      f += len;
      r += len;
      dst += len;
      n -= len;
      if (f >= end)
         f = state;
      if (r >= end)
         r = state;
   }
   run.fptr = f;
   run.rptr = r;
}

void rand_run_end(void)
{
   if (!global_state)
      return;
   /* saves the run's position into rand's array, then gives it back */
   setstate_r(run_spare, &run);
   setstate(global_state);
   global_state = NULL;
}

#else

void rand_run_begin(void)
{
}

void rand_run_mod64(unsigned char *dst, int n)
{
   for (int i = 0; i < n; i++)
      dst[i] = (unsigned char)(rand() % 64);
}

void rand_run_end(void)
{
}

#endif
