/* Process entry: hands the arguments over whole, and joins them into the
 * command line the entry reads for its switch. A broken X connection, the
 * library's as well as the program's own, is the program's to handle from
 * the start.
 */
#include "platform/winapi.h"
#include "platform/x11/arguments.h"
#include "platform/x11/display.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* join_arguments:
 *  argv[1..argc-1] joined by single blanks, however long (never cut); NULL
 *  when the memory cannot be had.
 */
static char *join_arguments(int argc, char *argv[])
{
   size_t size = 1, used = 0;
   char *line;

   for (int i = 1; i < argc; i++)
      size += strlen(argv[i]) + 1;
   line = (char *)malloc(size);
   if (!line)
      return NULL;
   line[0] = '\0';
   for (int i = 1; i < argc; i++) {
      size_t n = strlen(argv[i]);
      if (i > 1)
         line[used++] = ' ';
      memcpy(line + used, argv[i], n + 1);
      used += n;
   }
   return line;
}

int main(int argc, char *argv[])
{
   static int instance_tag;
   char *cmdline;
   int result;

   x11_keep_arguments(argc, argv);
   x11_handle_broken_connections();
   cmdline = join_arguments(argc, argv);
   if (!cmdline) {
      fprintf(stderr, "lumidaisy: no memory for the command line\n");
      return 2;
   }
   result = WinMain(&instance_tag, NULL, cmdline, 0);
   free(cmdline);
   return result;
}
