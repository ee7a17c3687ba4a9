/* Bulk values from rand. The GNU C library's rand is random(); its state
 * is handed over to the run's own random_data (setstate gives the state
 * array, setstate_r takes it over with its position) and handed back at
 * the end. The additive feedback step is the one random_r performs.
 */
#include "scene/rand_run.h"

#include <stdint.h>
#include <string.h>

#if defined(__GLIBC__)

void rand_run_begin(rand_run *run)
{
   struct random_data spare;

   memset(&run->gen, 0, sizeof(run->gen));
   memset(&spare, 0, sizeof(spare));
   initstate_r(1, run->gen_spare, sizeof(run->gen_spare), &run->gen);
   initstate_r(1, run->rand_spare, sizeof(run->rand_spare), &spare);

   /* park rand on a spare state; its own array (position saved in it)
    * comes back and the run takes it over */
   run->rand_state = setstate(run->rand_spare);
   if (!run->rand_state || setstate_r(run->rand_state, &run->gen) != 0) {
      if (run->rand_state)
         setstate(run->rand_state);
      run->rand_state = NULL;
   }
}

void rand_run_mod64(rand_run *run, unsigned char *dst, int n)
{
   if (!run->rand_state) {
      for (int i = 0; i < n; i++)
         dst[i] = (unsigned char)(rand() % 64);
      return;
   }
   if (run->gen.rand_type == 0) {
      for (int i = 0; i < n; i++) {
         int32_t v;
         random_r(&run->gen, &v);
         dst[i] = (unsigned char)(v % 64);
      }
      return;
   }

   int32_t *f = run->gen.fptr, *r = run->gen.rptr;
   int32_t *state = run->gen.state, *end = run->gen.end_ptr;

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
   run->gen.fptr = f;
   run->gen.rptr = r;
}

void rand_run_end(rand_run *run)
{
   if (!run->rand_state)
      return;
   /* saves the run's position into rand's array, then gives it back */
   setstate_r(run->gen_spare, &run->gen);
   setstate(run->rand_state);
   run->rand_state = NULL;
}

#else

void rand_run_begin(rand_run *)
{
}

void rand_run_mod64(rand_run *, unsigned char *dst, int n)
{
   for (int i = 0; i < n; i++)
      dst[i] = (unsigned char)(rand() % 64);
}

void rand_run_end(rand_run *)
{
}

#endif
