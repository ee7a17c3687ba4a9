/*
 * Polls conditions against a monotonic millisecond clock, with a doubling pause between tries;
 * wait_until and wait_steady are both built on wait_for.
 */
#include "tests/support/wait.h"

#include <time.h>

static long long now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   // CLOCK_MONOTONIC does not jump when the wall clock is set, so the deadlines hold.
   return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool wait_for(const std::function<bool(std::string *seen)> &check, int deadline_ms,
              std::string *seen, int longest_pause_ms)
{
   long long end = now_ms() + deadline_ms;
   long longest = longest_pause_ms < 1 ? 1 : longest_pause_ms;
   long pause_ms = longest < 2 ? longest : 2;
   std::string note;

   // check runs at least once, even with a deadline of 0, and may run once more after the deadline
   // has passed.
   for (;;) {
      note.clear();
      bool held = check(&note);
      if (seen)
         *seen = note;
      if (held)
         return true;
      if (now_ms() >= end)
         return false;
      struct timespec ts = { 0, pause_ms * 1000000L };
      nanosleep(&ts, nullptr);
      // With the default longest pause of 50, the pauses run 2, 4, 8, 16, 32, 50, 50 ms.
      pause_ms = pause_ms * 2 < longest ? pause_ms * 2 : longest;
   }
}

bool wait_until(const std::function<bool()> &check, int deadline_ms)
{
   return wait_for([&](std::string *) { return check(); }, deadline_ms);
}

int wait_steady(const std::function<int(std::string *note)> &read, int gap_ms, int deadline_ms,
                std::string *seen)
{
   // last starts at -2, so the first read never counts as a repeat, and negative reads never
   // count: two reads of 5 a gap apart return 5.
   int last = -2, value = -1;
   bool steady = wait_for([&](std::string *note) {
      value = read(note);
      bool same = value >= 0 && value == last;
      if (note->empty())
         *note = "read " + std::to_string(last) + " then " + std::to_string(value);
      last = value;
      if (!same) {
         struct timespec ts = { gap_ms / 1000, (gap_ms % 1000) * 1000000L };
         nanosleep(&ts, nullptr);
      }
      return same;
   }, deadline_ms, seen, gap_ms);
   return steady ? value : -1;
}
