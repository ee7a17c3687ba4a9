#include "platform/x11/display.h"

#include <allegro.h>
#include <xalleg.h>

#include <atomic>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <time.h>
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

/* append:
 *  text after the len bytes of line (size bytes), cut to fit; the new
 *  length. Safe in a signal handler.
 */
static size_t append(char *line, size_t len, size_t size, const char *text)
{
   size_t n = strlen(text);

   if (n > size - len)
      n = size - len;
   memcpy(line + len, text, n);
   return len + n;
}

/* say_display_gone:
 *  The one line the program says when an X connection breaks: once per
 *  process however many connections break, from whichever thread, in a
 *  single write() (the library's thread may hold its locks meanwhile; a
 *  signal handler may be the one saying it). A thread that comes second
 *  returns only once the line is out, since it may end the process next;
 *  it waits a second at most, should the first be stuck in its write.
 */
static void say_display_gone(Display *d)
{
   enum { UNSAID, SAYING, SAID };
   static std::atomic<int> state(UNSAID);
   const char *name = d ? DisplayString(d) : NULL;
   char line[256];
   size_t len = 0;
   int expected = UNSAID;

   if (!state.compare_exchange_strong(expected, SAYING)) {
      struct timespec pause = { 0, 1000000 };
      for (int i = 0; i < 1000 && state.load() != SAID; i++)
         nanosleep(&pause, NULL);
      return;
   }
   len = append(line, len, sizeof(line) - 1, "lumidaisy: the X display ");
   if (name && name[0]) {
      len = append(line, len, sizeof(line) - 1, name);
      len = append(line, len, sizeof(line) - 1, " ");
   }
   len = append(line, len, sizeof(line) - 1, "went away");
   line[len++] = '\n';
   if (write(STDERR_FILENO, line, len) < 0) {
      /* nowhere to say it */
   }
   state.store(SAID);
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

/* hung_up:
 *  Whether the server has closed connection d. Safe in a signal handler.
 */
static bool hung_up(Display *d)
{
   struct pollfd pfd = { d ? ConnectionNumber(d) : -1, POLLOUT, 0 };

   return d && poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR));
}

/* on_broken_pipe:
 *  A write into a connection the server has closed raises SIGPIPE before
 *  Xlib sees the error: that is the display going away, said in the one
 *  line and ended with 1 at once. Any other SIGPIPE (a pipe nobody reads
 *  any more, or one sent) takes its default action, as if never caught.
 */
static void on_broken_pipe(int sig)
{
   Display *d = hung_up(display) ? display : hung_up(_xwin.display) ? _xwin.display : NULL;

   if (d) {
      say_display_gone(d);
      _exit(1);
   }
   signal(sig, SIG_DFL);
   raise(sig);   /* delivered once this handler returns */
}

void x11_handle_broken_connections(void)
{
   struct sigaction sa, old;

   XSetIOErrorHandler(on_io_error);
   /* a SIGPIPE ignored from the start stays ignored */
   if (sigaction(SIGPIPE, NULL, &old) == 0 && old.sa_handler == SIG_IGN)
      return;
   memset(&sa, 0, sizeof(sa));
   sa.sa_handler = on_broken_pipe;
   sigemptyset(&sa.sa_mask);
   sigaction(SIGPIPE, &sa, NULL);
}

Display *x11_display(void)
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

bool x11_connection_lost(void)
{
   return lost != 0;
}

void x11_trap_errors(void)
{
   Display *d = x11_display();
   if (d)
      XSync(d, False);
   trapping = 1;
   trapped_error = 0;
}

int x11_untrap_errors(void)
{
   Display *d = x11_display();
   if (d)
      XSync(d, False);
   trapping = 0;
   if (lost)
      return -1;
   return trapped_error;
}
