/* The library's timer for a library started without hardware. */
#include "platform/system.h"
#include "platform/winapi.h"

#include <allegro/internal/aintern.h>
#include <allegro/platform/aintwin.h>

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
