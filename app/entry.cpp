/* The entry: picks the mode from the command line and returns its result. */
#include "app/host.h"
#include "app/modes.h"

#include <stdlib.h>

int previewMode = 0;

int WinMain(HINSTANCE instance, HINSTANCE previous, char *cmdline, int show)
{
   HWND parent;
   char **argv;
   int argc, letter;

   (void)show;

   install_quit_signals();
   /* the hosts' options come whole, as the system split them */
   argc = command_arguments(&argv);
   if (host_mode_requested(argc, argv, getenv("XSCREENSAVER_WINDOW")))
      return run_host(argc, argv);

   letter = parse_command_line(cmdline, &parent);

   if (letter == 'c')
      return do_settings(instance, parent);

   if (letter == 'p') {
      previewMode = -1;
      return do_preview(instance, previous, parent);
   }

   previewMode = 0;
   return do_saver();
}
