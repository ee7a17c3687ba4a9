/* The full-screen window stays on top. Its own VisibilityNotify says that
 * something covers it; where the server keeps no visibility (a compositing
 * manager draws every window off the screen), the root's children that
 * come or move are checked against the stacking order instead.
 */
#include "platform/x11/on_top.h"

#include <time.h>

static Display *display;
static Window window;
static int restacked;        /* another child of the root came or moved */
static int cover;            /* something lies over the window: raise it */
static long long raised_at;  /* when it was last raised (ms, steady clock) */

static long long steady_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void x11_on_top_start(Display *d, Window w)
{
   display = d;
   window = w;
   restacked = cover = 0;
   raised_at = steady_ms() - RAISE_GAP_MS;
}

void x11_on_top_stop(void)
{
   display = NULL;
   window = 0;
}

void x11_on_top_event(const XEvent *ev)
{
   if (!window)
      return;
   switch (ev->type) {
      case VisibilityNotify:
         if (ev->xvisibility.window == window && ev->xvisibility.state != VisibilityUnobscured)
            cover = 1;
         break;
      case MapNotify:
         restacked |= ev->xmap.event != ev->xmap.window && ev->xmap.window != window;
         break;
      case ConfigureNotify:
         restacked |= ev->xconfigure.event != ev->xconfigure.window &&
                      ev->xconfigure.window != window;
         break;
      case CirculateNotify:
         restacked |= ev->xcirculate.window != window;
         break;
      default:
         break;
   }
}

/* covered:
 *  Non-zero when a viewable InputOutput window lies above the window in
 *  the root's stacking order and over a part of the w x h pixels from the
 *  root's corner.
 */
static int covered(int w, int h)
{
   Window root, parent, *kids = NULL;
   unsigned int n = 0;
   int above = 0, over = 0;

   if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &kids, &n))
      return 0;
   for (unsigned int i = 0; i < n && !over; i++) {
      XWindowAttributes a;
      if (kids[i] == window)
         above = 1;
      else if (above && XGetWindowAttributes(display, kids[i], &a) && a.map_state == IsViewable &&
               a.c_class == InputOutput)
         over = a.x < w && a.y < h && a.x + a.width + 2 * a.border_width > 0 &&
                a.y + a.height + 2 * a.border_width > 0;
   }
   if (kids)
      XFree(kids);
   return over;
}

/* raise_wait:
 *  Milliseconds until the window may be raised again (0: now).
 */
static int raise_wait(void)
{
   long long left = raised_at + RAISE_GAP_MS - steady_ms();
   return left > 0 ? (int)left : 0;
}

void x11_on_top_keep(int w, int h)
{
   if (!window)
      return;
   if (restacked) {
      restacked = 0;
      cover |= covered(w, h);
   }
   if (!cover || raise_wait() > 0)
      return;
   XRaiseWindow(display, window);
   XFlush(display);
   cover = 0;
   raised_at = steady_ms();
}

int x11_on_top_wait(int wait_ms)
{
   if (!window || !cover)
      return wait_ms;
   int due = raise_wait();
   return due < wait_ms ? due : wait_ms;
}
