/* The display's power as the saver's window hears of it on Windows: the
 * console's display state, which the system tells the windows that ask
 * for it (RegisterPowerSettingNotification, GUID_CONSOLE_DISPLAY_STATE,
 * WM_POWERBROADCAST / PBT_POWERSETTINGCHANGE), and SC_MONITORPOWER told to
 * the window itself. Nothing here keeps a display lit: every message goes
 * on to the library's window procedure, and from it to DefWindowProc.
 * Only platform/win32 includes this header.
 */
#ifndef LUMIDAISY_WIN32_POWER_H
#define LUMIDAISY_WIN32_POWER_H

#include "platform/winapi.h"

/* What a message says of the display. */
#define POWER_SAME 0    /* nothing */
#define POWER_DARK 1    /* switched off, or to low power */
#define POWER_LIT  2    /* on (dimmed counts as on: it can be seen) */

/* power_decision: what message (with its parameters) says of the display:
 * POWER_DARK for SC_MONITORPOWER with 1 (low power) or 2 (off), or the
 * console's display state 0 (off); POWER_LIT for SC_MONITORPOWER with -1
 * (on), or the display state 1 (on) or 2 (dimmed); POWER_SAME for any
 * other message, command, setting or value. */
int power_decision(UINT message, WPARAM wparam, LPARAM lparam);

/* power_never_hold: the library's window procedure from now on swallows
 * neither SC_MONITORPOWER nor SC_SCREENSAVE, in any mode: both reach
 * DefWindowProc (the library's default swallows them while a full-screen
 * mode is set). Call after the library's start. */
void power_never_hold(void);

/* power_watch_open: the display counts as lit; then asks the system to
 * tell window the console's display state, now and at each change. */
void power_watch_open(HWND window);

/* power_note: a message the window got, from its window procedure's
 * thread; changes the state as power_decision says. */
void power_note(UINT message, WPARAM wparam, LPARAM lparam);

/* power_dark: whether the display was last said to be dark. */
bool power_dark(void);

/* power_watch_close: asks the system to tell no more. */
void power_watch_close(void);

#endif
