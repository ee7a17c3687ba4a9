/* Windows has no Wayland compositor: the full-screen saver is the
 * system's own graphics mode.
 */
#include "platform/winapi.h"

int wayland_display_live(void)
{
   return 0;
}

int outputs_open(void)
{
   return -1;
}

int outputs_events(int)
{
   return OUTPUTS_GONE;
}

int outputs_list(int *, RECT *, int)
{
   return 0;
}

int output_show(int, BITMAP *, const RGB *)
{
   return 0;
}

int outputs_f12_held(void)
{
   return 0;
}

void outputs_close(void)
{
}
