/*
 * Reads the X server's DPMS state and parks or wakes the library's background thread;
 * library_resting keeps the last state applied, so a repeated call changes nothing.
 */
#include "platform/x11/power.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <X11/extensions/dpms.h>

static int library_resting;

bool x11_power_readable(Display *display)
{
   int event, error;
   return DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
}

int x11_power_off(Display *display)
{
   CARD16 level;
   BOOL enabled;

   if (!DPMSInfo(display, &level, &enabled))
      return -1;
   return enabled && level != DPMSModeOn;
}

void x11_library_rest(int resting)
{
   // Normalized to 0 or 1, so a value such as 4 matches a stored 1.
   resting = resting != 0;
   if (resting == library_resting)
      return;
   if (resting && (!system_driver || system_driver->id == SYSTEM_NONE || !_unix_bg_man))
      return;
   /* a count the thread waits on before it runs again */
   if (resting)
      _unix_bg_man->disable_interrupts();
   else
      _unix_bg_man->enable_interrupts();
   // Set only once the thread was switched, so a park skipped for lack of a driver leaves it 0.
   library_resting = resting;
}
