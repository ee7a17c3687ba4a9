/* The entry: picks the mode from the command line and returns its result. */
#include "app/host.h"
#include "app/modes.h"

#include <stdlib.h>
#include <stdio.h>

#define HOST_MAX_ARGS 64

/* host_line:
 *  Runs host mode when the command line follows the hosts' convention (its
 *  options hold no blanks, so splitting the joined line at blanks gives them
 *  back) or a host started the program without arguments: non-zero, with
 *  the mode's result in *result.
 */
static int host_line(const char *cmdline, int *result)
{
   static char copy[1024];
   char *argv[HOST_MAX_ARGS];
   int argc;

   snprintf(copy, sizeof(copy), "%s", cmdline);
   if (!host_mode_requested(copy, getenv("XSCREENSAVER_WINDOW"), &argc, argv, HOST_MAX_ARGS))
      return 0;
   *result = run_host(argc, argv);
   return -1;
}

int WinMain(HINSTANCE instance, HINSTANCE previous, char *cmdline, int show)
{
   HWND parent;
   int letter, result;

   (void)show;

   install_quit_signals();
   if (host_line(cmdline, &result))
      return result;

   letter = parse_command_line(cmdline, &parent);

   if (letter == 'c')
      return do_settings(instance, parent);

   if (letter == 'p')
      return do_preview(instance, previous, parent);

   return do_saver();
}
