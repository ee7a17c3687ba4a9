/* Quit requests on Windows: the console's Ctrl+C, Ctrl+Break and close
 * events only raise a flag that the program's own loops read. A saver
 * started by the system has no console; its hosts end it with window
 * messages, which the library and the modes handle.
 */
#include "platform/signals.h"
#include "platform/winapi.h"

static volatile LONG quit_flag;

/* on_console_event:
 *  Raises the quit flag for every console event; the program ends itself.
 */
static BOOL WINAPI on_console_event(DWORD)
{
   InterlockedExchange(&quit_flag, 1);
   return TRUE;
}

void hold_quit_signals(void)
{
   install_quit_signals();
}

void install_quit_signals(void)
{
   static int installed;

   if (!installed)
      installed = SetConsoleCtrlHandler(on_console_event, TRUE) ? 1 : 0;
}

bool quit_requested(void)
{
   return quit_flag != 0;
}

int quit_wake_fd(void)
{
   return -1;
}
