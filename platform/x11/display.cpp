#include "platform/x11/display.h"

static Display *display;
static int open_failed;
static int lost;
static int trapping;
static int trapped_error;

/* on_x_error:
 *  Records the first error of a trap. Never ends the process.
 */
static int on_x_error(Display *, XErrorEvent *event)
{
   if (trapping && !trapped_error)
      trapped_error = event->error_code ? event->error_code : -1;
   return 0;
}

/* on_io_error, on_io_error_exit:
 *  The connection broke: remember it, and return instead of exiting so the
 *  message loop can end the windows cleanly.
 */
static int on_io_error(Display *)
{
   lost = 1;
   return 0;
}

static void on_io_error_exit(Display *, void *)
{
   lost = 1;
}

Display *_ld_x11_display(void)
{
   if (lost)
      return NULL;
   if (!display && !open_failed) {
      XSetErrorHandler(on_x_error);
      XSetIOErrorHandler(on_io_error);
      display = XOpenDisplay(NULL);
      if (!display)
         open_failed = 1;
      else
         XSetIOErrorExitHandler(display, on_io_error_exit, NULL);
   }
   return display;
}

bool _ld_x11_connection_lost(void)
{
   return lost != 0;
}

void _ld_x11_trap_errors(void)
{
   Display *d = _ld_x11_display();
   if (d)
      XSync(d, False);
   trapping = 1;
   trapped_error = 0;
}

int _ld_x11_untrap_errors(void)
{
   Display *d = _ld_x11_display();
   if (d)
      XSync(d, False);
   trapping = 0;
   if (lost)
      return -1;
   return trapped_error;
}
