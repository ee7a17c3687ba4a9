/* Monitors from the Xinerama and RandR extensions. Servers that combine
 * screens with Xinerama may describe only the first of them through RandR,
 * and RandR may join several heads into one monitor (a tiled display); so
 * RandR's monitors count only when every Xinerama head lies inside one.
 * The query uses a connection of its own, closed again at once.
 */
#include "platform/monitors.h"
#include "platform/winapi.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#define MONITORS_MAX 64

/* xinerama_heads:
 *  The Xinerama heads into out (up to max); 0 when Xinerama is off.
 */
static int xinerama_heads(Display *dpy, RECT *out, int max)
{
   int event, error, n = 0;

   if (!XineramaQueryExtension(dpy, &event, &error) || !XineramaIsActive(dpy))
      return 0;
   XineramaScreenInfo *heads = XineramaQueryScreens(dpy, &n);
   if (!heads)
      return 0;
   if (n > max)
      n = max;
   for (int i = 0; i < n; i++) {
      out[i].left = heads[i].x_org;
      out[i].top = heads[i].y_org;
      out[i].right = heads[i].x_org + heads[i].width;
      out[i].bottom = heads[i].y_org + heads[i].height;
   }
   XFree(heads);
   return n;
}

/* randr_monitors:
 *  The active RandR 1.5 monitors into out (up to max); 0 when the server
 *  has no RandR 1.5.
 */
static int randr_monitors(Display *dpy, RECT *out, int max)
{
   int event, error, major = 0, minor = 0, n = 0;

   if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor))
      return 0;
   if (major < 1 || (major == 1 && minor < 5))
      return 0;
   XRRMonitorInfo *mons = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &n);
   if (!mons)
      return 0;
   if (n > max)
      n = max;
   for (int i = 0; i < n; i++) {
      out[i].left = mons[i].x;
      out[i].top = mons[i].y;
      out[i].right = mons[i].x + mons[i].width;
      out[i].bottom = mons[i].y + mons[i].height;
   }
   XRRFreeMonitors(mons);
   return n;
}

/* inside_one:
 *  Non-zero when r lies wholly inside one of the n rectangles of set.
 */
static int inside_one(const RECT *r, const RECT *set, int n)
{
   for (int i = 0; i < n; i++)
      if (r->left >= set[i].left && r->top >= set[i].top &&
          r->right <= set[i].right && r->bottom <= set[i].bottom)
         return 1;
   return 0;
}

int get_monitor_rects(RECT *out, int max)
{
   RECT heads[MONITORS_MAX], mons[MONITORS_MAX];
   const RECT *chosen;
   int nh, nm, n;

   if (max <= 0)
      return 0;
   Display *dpy = XOpenDisplay(NULL);
   if (!dpy)
      return 0;
   nh = xinerama_heads(dpy, heads, MONITORS_MAX);
   nm = randr_monitors(dpy, mons, MONITORS_MAX);

   chosen = mons;
   n = nm;
   for (int i = 0; i < nh; i++) {
      if (!inside_one(&heads[i], mons, nm)) {
         chosen = heads;
         n = nh;
         break;
      }
   }
   if (n > max)
      n = max;
   for (int i = 0; i < n; i++)
      out[i] = chosen[i];
   XCloseDisplay(dpy);
   return n;
}
