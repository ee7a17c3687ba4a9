/* Small system services of the seam: looking up a path, the process id. */
#include "platform/winapi.h"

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
