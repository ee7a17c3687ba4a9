/* The registered stop check of the scene builders. */
#include "scene/cancel.h"

static ss_cancel_fn cancel_check = 0;
static int cancel_seen = 0;

void ss_set_cancel(ss_cancel_fn check)
{
   cancel_check = check;
   cancel_seen = 0;
}

int ss_cancelled(void)
{
   if (!cancel_seen && cancel_check && cancel_check())
      cancel_seen = -1;
   return cancel_seen;
}
