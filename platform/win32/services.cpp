/* The seam's own services on Windows, beyond the Win32 calls the program
 * makes directly.
 */
#include "platform/winapi.h"

#include <stdlib.h>

const char *app_data_folder(void)
{
   const char *appdata = getenv("APPDATA");

   return (appdata && appdata[0]) ? appdata : NULL;
}

int install_timer_without_hardware(void)
{
   return install_timer();
}

int path_entry_state(const char *path)
{
   if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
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
