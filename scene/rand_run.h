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

/* rand_run_begin:
 *  Opens a run on the generator as it stands.
 */
void rand_run_begin(void);

/* rand_run_mod64:
 *  dst[i] = rand() % 64 for i = 0..n-1, in order.
 */
void rand_run_mod64(unsigned char *dst, int n);

/* rand_run_end:
 *  Closes the run: rand goes on from where the run stopped.
 */
void rand_run_end(void);

#endif
