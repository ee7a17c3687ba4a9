/* power_table:
 *  The saver's decision on the display's power, message by message, in a
 *  table: what each window message says (platform/win32/power.h). Wine
 *  sends no display state of its own, so the notifications the system
 *  sends on Windows are made here. Prints each row that fails; exit code
 *  0 when none does, 1 otherwise.
 */
#include "platform/win32/power.h"

#include <stdio.h>
#include <string.h>

namespace {

const GUID console_display_state = {
   0x6fe69556, 0x704a, 0x47a0, { 0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47 }
};
/* GUID_MONITOR_POWER_ON: another setting, which says nothing here */
const GUID monitor_power_on = {
   0x02731015, 0x4510, 0x4526, { 0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea }
};

/* A PBT_POWERSETTINGCHANGE's setting, with data_length bytes of value. */
struct setting {
   POWERBROADCAST_SETTING head;
   BYTE more[8];
};

setting make_setting(const GUID &guid, DWORD value, DWORD data_length = sizeof(DWORD))
{
   setting s;
   memset(&s, 0, sizeof(s));
   s.head.PowerSetting = guid;
   s.head.DataLength = data_length;
   memcpy(s.head.Data, &value, sizeof(value));
   return s;
}

struct row {
   const char *name;
   UINT message;
   WPARAM wparam;
   LPARAM lparam;
   int said;
};

}  // namespace

int main()
{
   setting off = make_setting(console_display_state, 0), on = make_setting(console_display_state, 1),
           dimmed = make_setting(console_display_state, 2), odd = make_setting(console_display_state, 7),
           short_data = make_setting(console_display_state, 0, 2),
           other = make_setting(monitor_power_on, 0);
   const row rows[] = {
      { "SC_MONITORPOWER off", WM_SYSCOMMAND, SC_MONITORPOWER, 2, POWER_DARK },
      { "SC_MONITORPOWER low power", WM_SYSCOMMAND, SC_MONITORPOWER, 1, POWER_DARK },
      { "SC_MONITORPOWER on", WM_SYSCOMMAND, SC_MONITORPOWER, -1, POWER_LIT },
      { "SC_MONITORPOWER on, as 32 bits", WM_SYSCOMMAND, SC_MONITORPOWER, (LPARAM)0xFFFFFFFFu, POWER_LIT },
      { "SC_MONITORPOWER off, low bits set", WM_SYSCOMMAND, SC_MONITORPOWER | 3, 2, POWER_DARK },
      { "SC_MONITORPOWER 0", WM_SYSCOMMAND, SC_MONITORPOWER, 0, POWER_SAME },
      { "SC_MONITORPOWER 3", WM_SYSCOMMAND, SC_MONITORPOWER, 3, POWER_SAME },
      { "SC_SCREENSAVE", WM_SYSCOMMAND, SC_SCREENSAVE, 0, POWER_SAME },
      { "SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, 0, POWER_SAME },
      { "display state off", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, (LPARAM)&off, POWER_DARK },
      { "display state on", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, (LPARAM)&on, POWER_LIT },
      { "display state dimmed", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, (LPARAM)&dimmed, POWER_LIT },
      { "display state unknown", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, (LPARAM)&odd, POWER_SAME },
      { "display state too short", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, (LPARAM)&short_data, POWER_SAME },
      { "another setting", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, (LPARAM)&other, POWER_SAME },
      { "no setting", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0, POWER_SAME },
      { "resume", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, POWER_SAME },
      { "suspend", WM_POWERBROADCAST, PBT_APMSUSPEND, 0, POWER_SAME },
      { "a key", WM_KEYDOWN, 'A', 0, POWER_SAME },
      { "monitor power as another message", WM_COMMAND, SC_MONITORPOWER, 2, POWER_SAME },
   };

   int failed = 0;
   for (const row &r : rows) {
      int said = power_decision(r.message, r.wparam, r.lparam);
      if (said != r.said) {
         printf("%s: %d, not %d\n", r.name, said, r.said);
         failed = 1;
      }
   }

   /* the state follows what was said last; a message that says nothing
    * leaves it */
   power_watch_open(NULL);
   const struct {
      const row *message;
      bool dark;
   } sequence[] = {
      { &rows[0], true }, { &rows[7], true }, { &rows[2], false }, { &rows[9], true },
      { &rows[18], true }, { &rows[11], false }, { &rows[1], true }, { &rows[10], false },
   };
   for (const auto &s : sequence) {
      power_note(s.message->message, s.message->wparam, s.message->lparam);
      if (power_dark() != s.dark) {
         printf("after %s: dark %d, not %d\n", s.message->name, power_dark(), s.dark);
         failed = 1;
      }
   }
   power_watch_close();
   if (power_dark()) {
      printf("dark after close\n");
      failed = 1;
   }
   printf(failed ? "failed\n" : "passed\n");
   return failed;
}
