/* Taking the compositor's events, and waiting for its answer, without
 * ever missing a quit signal: the display's descriptor polled together
 * with the quit pipe.
 */
#include "platform/signals.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/wl.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

/* now_ms: a steady clock, in milliseconds. */
static long long now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* on_sync_done: the compositor has dealt with everything sent before. */
static void on_sync_done(void *data, struct wl_callback *cb, uint32_t)
{
   *(int *)data = 1;
   wl_callback_destroy(cb);
}

static const struct wl_callback_listener sync_listener = { on_sync_done };

/* failed: -1 with errno err, or EPIPE when the library left none. */
static int failed(int err)
{
   errno = err ? err : EPIPE;
   return -1;
}

int wayland_pump(int wait_ms, int quit_wakes, const int *ready)
{
   struct wl_display *d = wayland.display;

   while (wl_display_prepare_read(d) != 0)
      if (wl_display_dispatch_pending(d) < 0)
         return failed(errno);
   /* what was queued is dispatched now: no wait when it was enough */
   if ((ready && *ready) || (quit_wakes && quit_requested()))
      wait_ms = 0;

   short out = 0;
   if (wl_display_flush(d) < 0) {
      if (errno != EAGAIN) {
         int err = errno;
         wl_display_cancel_read(d);
         return failed(err);
      }
      out = POLLOUT;   /* a stopped compositor's socket is full: the rest goes once it takes more */
   }
   struct pollfd fds[2] = { { wl_display_get_fd(d), (short)(POLLIN | out), 0 },
                            { quit_wake_fd(), POLLIN, 0 } };
   int n = poll(fds, quit_wakes && fds[1].fd >= 0 ? 2 : 1, wait_ms);
   if (n < 0 && errno != EINTR) {
      int err = errno;
      wl_display_cancel_read(d);
      return failed(err);
   }
   if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
      if (wl_display_read_events(d) < 0)
         return failed(errno);
   } else {
      wl_display_cancel_read(d);
   }
   if (wl_display_dispatch_pending(d) < 0)
      return failed(errno);
   return 0;
}

int wayland_wait_reply(int timeout_ms, int quit_wakes)
{
   struct wl_display *d = wayland.display;
   long long end = timeout_ms >= 0 ? now_ms() + timeout_ms : -1;
   int done = 0, err = 0;
   struct wl_callback *cb = wl_display_sync(d);

   if (!cb)
      return -1;
   wl_callback_add_listener(cb, &sync_listener, &done);
   while (!done) {
      if (quit_wakes && quit_requested()) {
         err = EINTR;
         break;
      }
      int left = -1;
      if (end >= 0) {
         long long t = now_ms();
         if (t >= end) {
            err = ETIMEDOUT;
            break;
         }
         left = (int)(end - t);
      }
      if (wayland_pump(left, quit_wakes, &done) != 0) {
         err = errno;
         break;
      }
   }
   if (done)
      return 0;
   wl_callback_destroy(cb);
   errno = err;
   return -1;
}
