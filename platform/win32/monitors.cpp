/* The monitors of the Windows desktop, for the full-screen picture. */
#include "platform/monitors.h"
#include "platform/winapi.h"

struct monitor_list {
   RECT *out;
   int max, n;
};

/* collect_monitor:
 *  EnumDisplayMonitors callback: appends the monitor's rectangle to the
 *  monitor_list in data while there is room.
 */
static BOOL CALLBACK collect_monitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
   monitor_list *list = (monitor_list *)data;

   if (list->n < list->max)
      list->out[list->n++] = *rect;
   return TRUE;
}

/* The desktop's monitors in virtual-screen pixels, the primary one at 0, 0. */
int get_monitor_rects(RECT *out, int max)
{
   monitor_list list = { out, max, 0 };

   if (max <= 0)
      return 0;
   EnumDisplayMonitors(NULL, NULL, collect_monitor, (LPARAM)&list);
   return list.n;
}
