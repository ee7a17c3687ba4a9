/* The active window. */
#ifndef LUMIDAISY_ACTIVE_WINDOW_H
#define LUMIDAISY_ACTIVE_WINDOW_H

#include "platform/x11/win_types.h"

/* GetActiveWindow:
 *  The calling process's active window: a process that has just started
 *  has none, so this is always 0.
 */
HWND GetActiveWindow(void);

#endif
