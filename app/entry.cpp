/* The entry: picks the mode from the command line and returns its result. */
#include "platform/signals.h"
#include "platform/system.h"
#include "app/host.h"
#include "app/modes.h"

#include <stdlib.h>
#include <string.h>

/* switch_line:
 *  argv[1..argc-1] joined by single blanks, however long: the command line
 *  the switch is read from once an option was taken out of it. NULL when
 *  the memory cannot be had.
 */
static char *switch_line(int argc, char **argv)
{
   size_t size = 1, used = 0;
   char *line;

   for (int a = 1; a < argc; a++)
      size += strlen(argv[a]) + 1;
   line = (char *)malloc(size);
   if (!line)
      return NULL;
   line[0] = '\0';
   for (int a = 1; a < argc; a++) {
      size_t n = strlen(argv[a]);
      if (a > 1)
         line[used++] = ' ';
      memcpy(line + used, argv[a], n + 1);
      used += n;
   }
   return line;
}

/* run_mode:
 *  The mode the arguments (the backend option taken out) and the switch
 *  line ask for, and its result.
 */
static int run_mode(HINSTANCE instance, HINSTANCE previous, int argc, char **argv,
                    const char *cmdline, int backend)
{
   HWND parent;
   int letter;

   /* the hosts' options come whole, as the system split them */
   if (host_mode_requested(argc, argv, getenv("XSCREENSAVER_WINDOW")))
      return run_host(argc, argv, backend);

   letter = parse_command_line(cmdline, &parent);

   if (letter == 'c')
      return do_settings(instance, parent);

   if (letter == 'p')
      return do_preview(instance, previous, parent);

   return start_saver(backend);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, char *cmdline, int show)
{
   char **argv, **kept, *line = NULL;
   int argc, kept_count, backend, result;

   (void)show;

   install_quit_signals();
   argc = command_arguments(&argv);
   kept = (char **)malloc(sizeof(char *) * (size_t)(argc + 1));
   if (!kept)
      return 2;
   backend = take_backend_option(argc, argv, kept, &kept_count);
   if (backend == SAVER_BACKEND_BAD) {
      free(kept);
      return 2;
   }
   if (kept_count != argc && !(line = switch_line(kept_count, kept))) {
      free(kept);
      return 2;
   }

   result = run_mode(instance, previous, kept_count, kept, line ? line : cmdline, backend);
   free(line);
   free(kept);
   return result;
}
