#include "tests/support/wait.h"

#include <time.h>

static long long now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool wait_for(const std::function<bool(std::string *seen)> &check, int deadline_ms,
              std::string *seen, int longest_pause_ms)
{
   long long end = now_ms() + deadline_ms;
   long longest = longest_pause_ms < 1 ? 1 : longest_pause_ms;
   long pause_ms = longest < 2 ? longest : 2;
   std::string note;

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
      pause_ms = pause_ms * 2 < longest ? pause_ms * 2 : longest;
   }
}

bool wait_until(const std::function<bool()> &check, int deadline_ms)
{
   return wait_for([&](std::string *) { return check(); }, deadline_ms);
}
