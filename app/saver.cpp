/* Full-screen mode. Not available yet. */
#include "app/modes.h"

int do_saver(void)
{
   return 1;
}
