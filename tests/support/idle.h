/* How busy a program is while its picture cycles: its processor time and
 * its sleeps, read from /proc over the span in which the screen shows its
 * palette move on by some steps.
 */
#ifndef LUMIDAISY_TEST_IDLE_H
#define LUMIDAISY_TEST_IDLE_H

#include <sys/types.h>
#include <functional>
#include <string>

struct idle_reading {
   double cpu_share = 0;   /* processor time over the span's wall time: 1 is one whole core */
   long sleeps = 0;        /* how often it waited of its own accord in the span */
   int steps = 0;          /* palette steps the screen moved on by in the span */
};

/* read_while_cycling:
 *  Waits until step (the palette step the screen shows, -1 for none; what
 *  it saw in its argument) gives one, reads pid's times, waits until the
 *  step has moved on by at least steps (forward, modulo 256) and reads
 *  them again. False at deadline_ms, or as soon as pid has ended, with
 *  what was seen in *seen.
 */
bool read_while_cycling(pid_t pid, const std::function<int(std::string *)> &step, int steps,
                        int deadline_ms, idle_reading *r, std::string *seen);

#endif
