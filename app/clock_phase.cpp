/* The palette's phase on the wall clock: whole steps and the fraction of
 * the next, in exact whole numbers.
 */
#include "app/clock_phase.h"
#include "scene/scene.h"

/* The phase is ms * rate / PACE_PERIOD_MS steps, rate the steps of a
 * period at the speed; whole periods apart, so that no product overflows. */
int host_phase(long long ms, int speed_percent)
{
   long long rate = pace_steps(speed_percent);
   long long steps = ms / PACE_PERIOD_MS * rate + (ms % PACE_PERIOD_MS) * rate / PACE_PERIOD_MS;
   return (int)(steps % 256);
}

int host_fraction(long long ms, int speed_percent)
{
   long long part = (ms % PACE_PERIOD_MS) * pace_steps(speed_percent) % PACE_PERIOD_MS;
   return (int)(part * BLEND_ONE / PACE_PERIOD_MS);
}

int host_next_step_ms(long long ms, int speed_percent)
{
   long long rate = pace_steps(speed_percent), base = ms / PACE_PERIOD_MS * PACE_PERIOD_MS;
   long long in = ms - base;
   long long next = base + (in * rate / PACE_PERIOD_MS + 1) * PACE_PERIOD_MS / rate;
   return (next - ms < 1) ? 1 : (int)(next - ms);
}
