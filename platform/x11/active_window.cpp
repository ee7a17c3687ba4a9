/*
 * Answers GetActiveWindow with no window (0), as a process that has just started has none.
 */
#include "platform/winapi.h"

HWND GetActiveWindow(void)
{
   return 0;
}
