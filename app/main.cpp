/* Process entry: the hosts' long options run host mode; anything else is
 * joined into the command line the entry reads.
 */
#include "app/host.h"
#include "app/modes.h"
#include "platform/winapi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* started_by_host:
 *  No arguments, but a host named its window: a locker that starts its
 *  saver by path alone (xsecurelock's XSECURELOCK_SAVER) gets host mode.
 */
static int started_by_host(int argc)
{
   const char *window = getenv("XSCREENSAVER_WINDOW");
   return argc < 2 && window && window[0];
}

int main(int argc, char *argv[])
{
   static char cmdline[1024];
   static int instance_tag;
   size_t used = 0;

   install_quit_signals();
   if (is_host_command_line(argc, argv) || started_by_host(argc))
      return run_host(argc, argv);

   cmdline[0] = '\0';
   for (int i = 1; i < argc; i++) {
      int n = snprintf(cmdline + used, sizeof(cmdline) - used, "%s%s",
                       (i > 1) ? " " : "", argv[i]);
      if (n < 0 || (size_t)n >= sizeof(cmdline) - used)
         break;
      used += (size_t)n;
   }

   return WinMain(&instance_tag, NULL, cmdline, 0);
}
