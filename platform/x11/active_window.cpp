#include "platform/x11/active_window.h"

HWND GetActiveWindow(void)
{
   return 0;
}
