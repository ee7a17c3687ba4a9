/* Settings dialog. Not available yet. */
#include "app/modes.h"

int do_settings(HINSTANCE, HWND)
{
   return 1;
}
