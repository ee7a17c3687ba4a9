/* The screen's size and monitors from RandR's events. A RandR change
 * (a mode set with xrandr, a monitor plugged in) resizes the root window
 * and moves the CRTCs; the full-screen window follows it.
 */
#include "platform/monitors.h"
#include "platform/x11/screen.h"

#include <X11/extensions/Xrandr.h>
#include <string.h>

#define MONITORS_MAX 64   /* as many as the presenter keeps */

static int randr_event_base = -1;   /* -1: the server has no RandR */

void x11_watch_screen(Display *display, int on)
{
   int error_base;

   if (!XRRQueryExtension(display, &randr_event_base, &error_base)) {
      randr_event_base = -1;
      return;
   }
   XRRSelectInput(display, DefaultRootWindow(display),
                  on ? RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask
                     : 0);
}

bool x11_screen_event(Display *display, XEvent *ev)
{
   if (ev->type == ConfigureNotify && ev->xconfigure.window == DefaultRootWindow(display)) {
      XRRUpdateConfiguration(ev);
      return true;
   }
   if (randr_event_base < 0)
      return false;
   if (ev->type == randr_event_base + RRScreenChangeNotify) {
      XRRUpdateConfiguration(ev);
      return true;
   }
   return ev->type == randr_event_base + RRNotify;
}

bool x11_screen_relayout(Display *display, int *w, int *h, RECT *monitors, int *count,
                         int max)
{
   Window root;
   int x, y;
   unsigned int rw = 0, rh = 0, border, depth;
   RECT now[MONITORS_MAX];

   if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &rw, &rh, &border,
                     &depth) || !rw || !rh)
      return false;
   if (max > MONITORS_MAX)
      max = MONITORS_MAX;
   int n = get_monitor_rects(now, max);
   if ((int)rw == *w && (int)rh == *h && n == *count &&
       memcmp(now, monitors, sizeof(RECT) * (size_t)n) == 0)
      return false;
   *w = (int)rw;
   *h = (int)rh;
   memcpy(monitors, now, sizeof(RECT) * (size_t)n);
   *count = n;
   return true;
}
