/* The arithmetic of the moire style, shared by its drawing function and
 * kept apart so that the circle positions can be checked on their own.
 */
#ifndef LUMIDAISY_MOIRE_H
#define LUMIDAISY_MOIRE_H

/* The steps the pattern can be drawn with are 0..MOIRE_MAX_STEPS-1: below
 * 0 the accumulator falls, and from 2^25 up adding q no longer moves it, so
 * the turn would never finish. The settings store repairs moire_steps into
 * that range.
 */
#define MOIRE_MAX_STEPS (1 << 25)

/* moire_step:
 *  The accumulator's step q = 256/steps in double precision. 0 gives an
 *  infinite step: one circle; so does any steps outside
 *  0..MOIRE_MAX_STEPS-1, which the settings store never leaves there, so
 *  that the pattern always ends.
 */
double moire_step(int steps);

/* moire_advance:
 *  Adds q to g in double precision and compares the unrounded sum with 256.
 *  Below it, stores the sum rounded to single precision in *g and returns
 *  non-zero; otherwise leaves *g and returns 0 (the turn is complete).
 */
int moire_advance(float *g, double q);

/* moire_centre:
 *  The centre (*x, *y) of the circle at accumulator value g on a w x h
 *  picture, in pixels: x = trunc(w/2 - cos(a) r), y = trunc(h/2 - sin(a) r)
 *  with r = w/2 and a = pi g / 128. The angle is formed in extended
 *  precision and rounded to double for cos and sin; product and difference
 *  are extended too.
 */
void moire_centre(float g, int w, int h, int *x, int *y);

#endif
