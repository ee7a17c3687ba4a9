/* Small system services of the seam: looking up a path, the process id,
 * the arguments.
 */
#include "platform/system.h"
#include "platform/winapi.h"
#include "platform/x11/arguments.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

int path_entry_state(const char *path)
{
   struct stat st;

   if (lstat(path, &st) == 0)
      return 1;
   return (errno == ENOENT) ? 0 : -1;
}

unsigned process_id(void)
{
   return (unsigned)getpid();
}

/* The arguments main() handed over. */
static int kept_argc;
static char **kept_argv;

void x11_keep_arguments(int argc, char **argv)
{
   kept_argc = argc;
   kept_argv = argv;
}

int command_arguments(char ***argv)
{
   *argv = kept_argv;
   return kept_argc;
}
