/*
 * Measures a program's processor share and voluntary sleeps over a span bounded by the palette
 * step shown on screen. A single wait_for predicate does it all. It first waits for a step,
 * records it with the first process_times reading and the start time, then returns false until the
 * step has moved on far enough, and finally takes the second reading. gone records that the
 * process ended, which turns the overall result false even though the predicate returned true.
 */
#include "tests/support/idle.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

#include <unistd.h>

#include <chrono>

bool read_while_cycling(pid_t pid, const std::function<int(std::string *)> &step, int steps,
                        int deadline_ms, idle_reading *r, std::string *seen)
{
   int first = -1;
   long ticks0 = 0, sleeps0 = 0;
   bool gone = false;
   std::chrono::steady_clock::time_point t0;

   bool ok = wait_for([&](std::string *note) {
                         int k = step(note);
                         if (k < 0)
                            return gone = process_ended(pid, "the program", note);
                         if (first < 0) {
                            first = k;
                            t0 = std::chrono::steady_clock::now();
                            return !process_times(pid, &ticks0, &sleeps0) &&
                                   (gone = process_ended(pid, "the program", note));
                         }
                         // Forward distance modulo 256: first = 250 and k = 4 give 10. A distance
                         // of 128 or more is treated as not yet moved on, so a step seen behind
                         // the first does not end the span.
                         int moved = (k - first + 256) % 256;
                         if (moved < steps || moved >= 128) {
                            *note += "; moved on by " + std::to_string(moved) + " steps";
                            return gone = process_ended(pid, "the program", note);
                         }
                         long ticks1, sleeps1;
                         if (!process_times(pid, &ticks1, &sleeps1))
                            return gone = process_ended(pid, "the program", note);
                         double wall = std::chrono::duration<double>(
                                          std::chrono::steady_clock::now() - t0).count();
                         // Clock ticks divided by ticks per second give processor seconds;
                         // dividing by wall seconds gives the share, where 2.0 means two whole
                         // cores.
                         r->cpu_share = (double)(ticks1 - ticks0) / (double)sysconf(_SC_CLK_TCK) / wall;
                         r->sleeps = sleeps1 - sleeps0;
                         r->steps = moved;
                         return true;
                      }, deadline_ms, seen) && !gone;
   return ok;
}
