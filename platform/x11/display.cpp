#include "platform/x11/display.h"

#include <atomic>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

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

/* say_display_gone:
 *  The one line the program says when an X connection breaks: once per
 *  process however many connections break, from whichever thread, in a
 *  single write() (the library's thread may hold its locks meanwhile).
 */
static void say_display_gone(Display *d)
{
   static std::atomic_flag said = ATOMIC_FLAG_INIT;
   const char *name = d ? DisplayString(d) : NULL;
   char line[256];

   if (said.test_and_set())
      return;
   if (name && name[0])
      snprintf(line, sizeof(line), "lumidaisy: the X display %s went away\n", name);
   else
      snprintf(line, sizeof(line), "lumidaisy: the X display went away\n");
   if (write(STDERR_FILENO, line, strlen(line)) < 0)
      return;   /* nowhere to say it */
}

/* on_io_error, on_io_error_exit:
 *  A connection broke. Ours: say so, remember it, and return instead of
 *  exiting so the message loop can end the windows cleanly (the mode then
 *  ends with 1). Any other (the library's own, which its thread also uses):
 *  nothing can end cleanly there, since the library's shutdown would wait
 *  for that thread or free what it uses, so the process ends at once with
 *  1, without the handlers registered with atexit (the settings file
 *  takes its name only once complete, so none is left half written).
 */
static int on_io_error(Display *d)
{
   say_display_gone(d);
   if (!display || d != display)
      _exit(1);
   lost = 1;
   return 0;
}

static void on_io_error_exit(Display *, void *)
{
   lost = 1;
}

void _ld_x11_handle_broken_connections(void)
{
   XSetIOErrorHandler(on_io_error);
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
