/* A long run of values from the C library's rand, taken in bulk.
 *
 * With the GNU C library the run steps the generator's own state directly
 * (through its reentrant interface), without the lock rand takes per call;
 * the values, and the generator's state afterwards, are exactly those of
 * calling rand once per value. Elsewhere the run calls rand. Only the
 * building thread may use rand while a run is open.
 */
#ifndef LUMIDAISY_RAND_RUN_H
#define LUMIDAISY_RAND_RUN_H

#include <stdlib.h>

#define RAND_RUN_STATE_BYTES 128

/* An open run, kept by its caller from rand_run_begin to rand_run_end. */
struct rand_run {
#if defined(__GLIBC__)
   struct random_data gen;                  /* the generator during the run */
   char gen_spare[RAND_RUN_STATE_BYTES];    /* gen's array outside the run */
   char rand_spare[RAND_RUN_STATE_BYTES];   /* rand's state during the run */
   char *rand_state;                        /* rand's own array; NULL: calls rand */
#else
   int unused;
#endif
};

/* rand_run_begin:
 *  Opens run on the generator as it stands.
 */
void rand_run_begin(rand_run *run);

/* rand_run_mod64:
 *  dst[i] = rand() % 64 for i = 0..n-1, in order.
 */
void rand_run_mod64(rand_run *run, unsigned char *dst, int n);

/* rand_run_end:
 *  Closes run: rand goes on from where the run stopped.
 */
void rand_run_end(rand_run *run);

#endif
