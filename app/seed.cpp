/* Seeding the noise generator for the modes that show a picture. */
#include "app/modes.h"
#include "platform/system.h"
#include "platform/winapi.h"

#include <chrono>
#include <stdlib.h>

void seed_from_clock(void)
{
   using namespace std::chrono;
   unsigned long long ns =
      (unsigned long long)duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();

   srand((unsigned)ns ^ (unsigned)(ns >> 32) ^ (process_id() << 16));
}
