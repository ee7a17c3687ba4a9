/* The palette's phase on the wall clock, which every process at the same
 * speed shares: host mode's windows side by side stay in step through it.
 */
#ifndef LUMIDAISY_CLOCK_PHASE_H
#define LUMIDAISY_CLOCK_PHASE_H

/* host_phase:
 *  The palette phase (0..255) at ms (0 or more) milliseconds of the wall
 *  clock at speed_percent of STEPS_PER_SECOND: the whole steps of
 *  ms * 23 * speed_percent / 100000, exactly, modulo 256. Every process
 *  at the same speed shows the same phase at the same moment.
 */
int host_phase(long long ms, int speed_percent = 100);

/* host_fraction:
 *  How far into its step (0..BLEND_ONE - 1) the phase host_phase gives
 *  for the same arguments is, rounded down.
 */
int host_fraction(long long ms, int speed_percent);

/* host_next_step_ms:
 *  Milliseconds from ms (wall clock) to the moment host_phase next moves
 *  on at speed_percent, at least 1.
 */
int host_next_step_ms(long long ms, int speed_percent);

#endif
