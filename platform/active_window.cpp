/*
 * Gives every caller of GetActiveWindow the null handle 0.
 */
#include "platform/active_window.h"

HWND GetActiveWindow(void)
{
   return 0;
}
