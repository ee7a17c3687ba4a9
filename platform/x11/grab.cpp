/* Taking the keyboard and the pointer for the full-screen saver. A saver
 * that covers the screen without the keyboard lets keys reach the hidden
 * window that has the focus; one without the pointer lets clicks through.
 * So the grabs come first, on the root window (which cannot be unmapped
 * under them), and the window is only shown once both are held.
 */
#include "platform/signals.h"
#include "platform/x11/display.h"
#include "platform/x11/grab.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#define GRAB_PAUSE_MS 20   /* between two tries */

static long long now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* pause_ms:
 *  Sleeps ms milliseconds, or less when a quit signal comes.
 */
static void pause_ms(int ms)
{
   struct pollfd pfd = { quit_wake_fd(), POLLIN, 0 };

   if (pfd.fd >= 0)
      poll(&pfd, 1, ms);   /* the loop that waits next takes the wake-up */
   else
      usleep((useconds_t)ms * 1000);
}

/* try_grabs:
 *  One try: the keyboard, then the pointer (also without the keyboard when
 *  every is set, to tell which one is held elsewhere); what was taken is
 *  given back unless both were. The GRAB_* bits of what could not be had,
 *  0 when both are held.
 */
static int try_grabs(Display *display, Window root, Cursor cursor, int every)
{
   int missing = 0;

   if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
       GrabSuccess)
      missing |= GRAB_KEYBOARD;
   if ((!missing || every) &&
       XGrabPointer(display, root, False, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                    GrabModeAsync, None, cursor, CurrentTime) != GrabSuccess)
      missing |= GRAB_POINTER;
   if (!missing)
      return 0;
   if (!(missing & GRAB_KEYBOARD))
      XUngrabKeyboard(display, CurrentTime);
   if (every && !(missing & GRAB_POINTER))
      XUngrabPointer(display, CurrentTime);
   XFlush(display);
   return missing;
}

int x11_grab_input(Display *display, Cursor cursor, int wait_ms)
{
   Window root = DefaultRootWindow(display);
   long long until = now_ms() + wait_ms;

   for (;;) {
      if (quit_requested())
         return GRAB_FAILED;
      long long left = until - now_ms();
      int missing = try_grabs(display, root, cursor, left <= 0);
      /* Xlib reports a grab as taken when the connection broke */
      if (x11_connection_lost())
         return GRAB_FAILED;
      if (!missing || left <= 0)
         return missing;
      pause_ms(left < GRAB_PAUSE_MS ? (int)left : GRAB_PAUSE_MS);
   }
}

void x11_release_input(Display *display)
{
   XUngrabPointer(display, CurrentTime);
   XUngrabKeyboard(display, CurrentTime);
}
