/*
 * Lets Allegro's timer run under the no-hardware system driver by lending that driver the Unix
 * pthread timer and mutex functions just before install_timer, which then finds a timer driver to
 * install.
 */
#include "platform/system.h"
#include "platform/winapi.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>

static _DRIVER_INFO unix_timers[] = {
   { TIMERDRV_UNIX_PTHREADS, &timerdrv_unix_pthreads, TRUE },
   { 0, NULL, 0 }
};

static _DRIVER_INFO *list_unix_timers(void)
{
   return unix_timers;
}

int install_timer_without_hardware(void)
{
   if (system_driver && system_driver->id == SYSTEM_NONE) {
      // The mutex functions are filled in only when the driver has none, so a driver that already
      // offers its own keeps them; the timer list is replaced either way.
      if (!system_driver->create_mutex) {
         system_driver->create_mutex = _unix_create_mutex;
         system_driver->destroy_mutex = _unix_destroy_mutex;
         system_driver->lock_mutex = _unix_lock_mutex;
         system_driver->unlock_mutex = _unix_unlock_mutex;
      }
      system_driver->timer_drivers = list_unix_timers;
   }
   return install_timer();
}
