/* Preview mode. Not available yet. */
#include "app/modes.h"

int do_preview(HINSTANCE, HINSTANCE, HWND)
{
   return 1;
}
