/* Process entry: joins the arguments into the command line the entry reads. */
#include "platform/winapi.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char *argv[])
{
   static char cmdline[1024];
   static int instance_tag;
   size_t used = 0;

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
