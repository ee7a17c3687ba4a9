/* Small system services of the seam: the arguments, looking up a path,
 * the process id. */
#include "platform/system.h"
#include "platform/winapi.h"
#include "platform/win32/wide_path.h"

#include <stdlib.h>

int command_arguments(char ***argv)
{
   /* the C runtime's split of the command line */
   *argv = __argv;
   return __argc;
}

int path_entry_state(const char *path)
{
   wchar_t wide[WIDE_PATH_UNITS];

   if (wide_path(path, wide) != 0)
      return -1;
   if (GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES)
      return 1;
   switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
         return 0;
      default:
         return -1;
   }
}

unsigned process_id(void)
{
   return (unsigned)GetCurrentProcessId();
}
