/* The arithmetic of the moire style, shared by its drawing function and
 * kept apart so that the circle positions can be checked on their own.
 */
#ifndef LUMIDAISY_MOIRE_H
#define LUMIDAISY_MOIRE_H

/* moire_step:
 *  256/steps in double; negative steps and steps >= 2^25 count as 2000.
 */
double moire_step(int steps);

/* moire_advance:
 *  g += q (sum in double, compared unrounded with 256, stored as float).
 *  Returns non-zero while the turn goes on, 0 when it is complete.
 */
int moire_advance(float *g, double q);

/* moire_centre:
 *  The centre (*x, *y) of the circle at accumulator value g on a w x h
 *  picture, in pixels, cut toward zero.
 */
void moire_centre(float g, int w, int h, int *x, int *y);

#endif
