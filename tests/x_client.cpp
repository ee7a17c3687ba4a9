/* lumidaisy-test-xclient: X clients for the tests of the full-screen
 * saver's screen. Each writes what it sees to standard output, one line
 * per event, and runs until it is ended (at most 30 minutes).
 *
 *  lumidaisy-test-xclient watch WHAT HOLD
 *    A 200 x 150 window at (20, 20) titled "Watch window" that takes the
 *    keyboard focus ("ready" once it has it), then grabs WHAT (keyboard,
 *    pointer, both or none) on itself ("held"), lets go after HOLD
 *    milliseconds ("released"; "forever": never). Each key press that
 *    reaches it is "key NAME", each change of how much of it can be seen
 *    "visibility unobscured", "visibility partial" or "visibility obscured";
 *    the lines keep the server's order, so what came before "released"
 *    came while the grab was held.
 *
 *  lumidaisy-test-xclient cover X Y W H [fight]
 *    A magenta override-redirect window titled "Cover window" at (X, Y),
 *    W x H, mapped on top ("mapped"), with its visibility as above. With
 *    fight it raises itself whenever something covers it, without any
 *    bound, and says so ("raised N at T", N counting from 1, T its steady
 *    clock in milliseconds).
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define LIFETIME_MS (30 * 60 * 1000)

static Display *display;
static Window window;
static int fight, raises;

static long long now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void say(const char *line)
{
   printf("%s\n", line);
   fflush(stdout);
}

/* report:
 *  One event as its line; a fighting cover raises itself when covered.
 */
static void report(XEvent *ev)
{
   char line[128];

   switch (ev->type) {
      case KeyPress: {
         KeySym sym = XLookupKeysym(&ev->xkey, 0);
         const char *name = XKeysymToString(sym);
         snprintf(line, sizeof(line), "key %s", name ? name : "?");
         say(line);
         break;
      }
      case VisibilityNotify:
         if (ev->xvisibility.window != window)
            break;
         say(ev->xvisibility.state == VisibilityUnobscured         ? "visibility unobscured"
             : ev->xvisibility.state == VisibilityPartiallyObscured ? "visibility partial"
                                                                    : "visibility obscured");
         if (fight && ev->xvisibility.state != VisibilityUnobscured) {
            XRaiseWindow(display, window);
            XFlush(display);
            snprintf(line, sizeof(line), "raised %d at %lld", ++raises, now_ms());
            say(line);
         }
         break;
      default:
         break;
   }
}

/* pump:
 *  Reports every event that comes within ms milliseconds (-1: until the
 *  tool's lifetime ends).
 */
static void pump(int ms)
{
   long long until = now_ms() + (ms < 0 ? LIFETIME_MS : ms);

   for (;;) {
      while (XPending(display)) {
         XEvent ev;
         XNextEvent(display, &ev);
         report(&ev);
      }
      long long left = until - now_ms();
      if (left <= 0)
         return;
      struct pollfd pfd = { ConnectionNumber(display), POLLIN, 0 };
      poll(&pfd, 1, (int)left);
   }
}

/* wait_event:
 *  Reports events until one of type on the window has come.
 */
static void wait_event(int type)
{
   for (;;) {
      XEvent ev;
      XNextEvent(display, &ev);
      report(&ev);
      if (ev.type == type && ev.xany.window == window)
         return;
   }
}

static Window make_window(int x, int y, int w, int h, unsigned long colour, int override,
                          const char *title, long events)
{
   XSetWindowAttributes attr;
   memset(&attr, 0, sizeof(attr));
   attr.background_pixel = colour;
   attr.override_redirect = override;
   attr.event_mask = events;
   Window win = XCreateWindow(display, DefaultRootWindow(display), x, y, (unsigned)w, (unsigned)h,
                              0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWOverrideRedirect | CWEventMask, &attr);
   XStoreName(display, win, title);
   return win;
}

static int watch(const char *what, const char *hold)
{
   int keyboard = !strcmp(what, "keyboard") || !strcmp(what, "both");
   int pointer = !strcmp(what, "pointer") || !strcmp(what, "both");
   int forever = !strcmp(hold, "forever");
   int hold_ms = forever ? -1 : atoi(hold);

   window = make_window(20, 20, 200, 150, 0x3060C0, False, "Watch window",
                        KeyPressMask | VisibilityChangeMask | StructureNotifyMask |
                           FocusChangeMask);
   XMapWindow(display, window);
   wait_event(MapNotify);
   XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
   wait_event(FocusIn);
   say("ready");

   /* nobody else holds anything yet: the first try takes what is asked */
   if ((keyboard && XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime) != GrabSuccess) ||
       (pointer && XGrabPointer(display, window, False, ButtonPressMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, None,
                                CurrentTime) != GrabSuccess)) {
      say("cannot grab");
      return 1;
   }
   say("held");
   pump(hold_ms);
   if (!forever) {
      /* what the server did before letting go is reported before the line */
      XSync(display, False);
      pump(0);
      XUngrabKeyboard(display, CurrentTime);
      XUngrabPointer(display, CurrentTime);
      XSync(display, False);
      say("released");
      pump(-1);
   }
   return 0;
}

static int cover(int x, int y, int w, int h)
{
   window = make_window(x, y, w, h, 0xFF00FF, True, "Cover window",
                        VisibilityChangeMask | StructureNotifyMask);
   XMapRaised(display, window);
   wait_event(MapNotify);
   say("mapped");
   pump(-1);
   return 0;
}

int main(int argc, char **argv)
{
   display = XOpenDisplay(NULL);
   if (!display) {
      fprintf(stderr, "lumidaisy-test-xclient: no display\n");
      return 1;
   }
   if (argc == 4 && !strcmp(argv[1], "watch"))
      return watch(argv[2], argv[3]);
   if ((argc == 6 || (argc == 7 && !strcmp(argv[6], "fight"))) && !strcmp(argv[1], "cover")) {
      fight = argc == 7;
      return cover(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
   }
   fprintf(stderr, "usage: lumidaisy-test-xclient watch keyboard|pointer|both|none MS|forever\n"
                   "       lumidaisy-test-xclient cover X Y W H [fight]\n");
   return 2;
}
