/* The seam's own services on Windows, beyond the Win32 calls the program
 * makes directly.
 */
#include "platform/winapi.h"

#include <allegro/internal/aintern.h>
#include <allegro/platform/aintwin.h>

#include <stdlib.h>

const char *app_data_folder(void)
{
   const char *appdata = getenv("APPDATA");

   return (appdata && appdata[0]) ? appdata : NULL;
}

static _DRIVER_INFO *windows_timers(void)
{
   return _timer_driver_list;
}

int install_timer_without_hardware(void)
{
   /* The no-hardware system driver offers no timer and no mutexes, which
    * the timer needs: it gets the Windows port's own. */
   if (system_driver && system_driver->id == SYSTEM_NONE) {
      if (!system_driver->create_mutex) {
         system_driver->create_mutex = sys_directx_create_mutex;
         system_driver->destroy_mutex = sys_directx_destroy_mutex;
         system_driver->lock_mutex = sys_directx_lock_mutex;
         system_driver->unlock_mutex = sys_directx_unlock_mutex;
      }
      system_driver->timer_drivers = windows_timers;
   }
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
