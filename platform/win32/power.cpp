/*
 * Turns window messages into a dark or lit state for the display. power_decision reads
 * SC_MONITORPOWER commands and console display-state notifications. power_note stores its verdict
 * in a shared flag that power_dark reads from the presenter's loop. power_watch_open clears the
 * flag and registers the window once; power_watch_close unregisters and clears it.
 */
#include "platform/win32/power.h"

#include <allegro/internal/aintern.h>
#include <string.h>

/* GUID_CONSOLE_DISPLAY_STATE, spelt out: no GUID library needed. */
static const GUID console_display_state = {
   0x6fe69556, 0x704a, 0x47a0, { 0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47 }
};

static volatile LONG dark;
static HPOWERNOTIFY notify;

int power_decision(UINT message, WPARAM wparam, LPARAM lparam)
{
   if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_MONITORPOWER) {
      /* the value as a 32-bit sender gives it, too */
      LONG value = (LONG)lparam;
      if (value == 1 || value == 2)
         return POWER_DARK;
      return value == -1 ? POWER_LIT : POWER_SAME;
   }
   if (message == WM_POWERBROADCAST && wparam == PBT_POWERSETTINGCHANGE && lparam) {
      const POWERBROADCAST_SETTING *setting = (const POWERBROADCAST_SETTING *)lparam;
      // The payload must hold a whole DWORD before it is read; memcpy takes it from the byte array
      // without casting the pointer.
      if (!IsEqualGUID(setting->PowerSetting, console_display_state) ||
          setting->DataLength < sizeof(DWORD))
         return POWER_SAME;
      DWORD state;
      memcpy(&state, setting->Data, sizeof(state));
      if (state == 0)
         return POWER_DARK;
      return state == 1 || state == 2 ? POWER_LIT : POWER_SAME;
   }
   return POWER_SAME;
}

void power_never_hold(void)
{
   _screensaver_policy = NEVER_DISABLED;
}

void power_watch_open(HWND window)
{
   InterlockedExchange(&dark, 0);
   // While a registration is held, a later open keeps it, even for another window.
   if (!notify && window)
      notify = RegisterPowerSettingNotification(window, &console_display_state,
                                                DEVICE_NOTIFY_WINDOW_HANDLE);
}

void power_note(UINT message, WPARAM wparam, LPARAM lparam)
{
   int said = power_decision(message, wparam, lparam);
   // POWER_SAME leaves the flag alone, so an unrelated message never lights a dark display; only
   // POWER_DARK stores 1.
   if (said != POWER_SAME)
      InterlockedExchange(&dark, said == POWER_DARK);
}

bool power_dark(void)
{
   return dark != 0;
}

void power_watch_close(void)
{
   if (notify)
      UnregisterPowerSettingNotification(notify);
   // Cleared so that the next open registers again.
   notify = NULL;
   InterlockedExchange(&dark, 0);
}
