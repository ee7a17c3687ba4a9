#include "platform/x11/power.h"

#include <X11/extensions/dpms.h>

int _ld_x11_power_readable(Display *display)
{
   int event, error;
   return DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
}

int _ld_x11_power_off(Display *display)
{
   CARD16 level;
   BOOL enabled;

   if (!DPMSInfo(display, &level, &enabled))
      return -1;
   return enabled && level != DPMSModeOn;
}
