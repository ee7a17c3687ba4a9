/* Where the compositor is looked for: the connection itself, and the one
 * line that says what was tried when nobody answered there.
 */
#include "platform/signals.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/wl.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

// Nonzero only while wayland_connect tries a connection, so the library's own failure messages are
// dropped and wayland_say_no_compositor's single line stands alone.
static int log_quiet;

/* on_log:
 *  The library's messages on stderr as it writes them, except while a
 *  connection is tried: its failure is told in one line of our own.
 */
static void on_log(const char *fmt, va_list ap)
{
   if (!log_quiet)
      vfprintf(stderr, fmt, ap);
}

struct wl_display *wayland_connect(const char *name)
{
   wl_log_set_handler_client(on_log);
   log_quiet = 1;
   struct wl_display *d = wl_display_connect(name);
   // The connect's errno is what callers hand to wayland_say_no_compositor; it is kept across
   // resetting the flag.
   int saved = errno;
   log_quiet = 0;
   errno = saved;
   return d;
}

const char *wayland_display_name(void)
{
   const char *name = getenv("WAYLAND_DISPLAY");
   // Unset and empty alike fall back to "wayland-0".
   return name && name[0] ? name : "wayland-0";
}

void wayland_display_place(const char *name, char *buf, size_t n)
{
   const char *sock = getenv("WAYLAND_SOCKET");
   const char *env = getenv("WAYLAND_DISPLAY");
   const char *dir = getenv("XDG_RUNTIME_DIR");
   // Appended only to a runtime-dir or bare name, showing the name came from that fallback.
   const char *why = env && env[0] ? ""
                     : env      ? " ($WAYLAND_DISPLAY is empty)"
                                : " ($WAYLAND_DISPLAY is not set)";

   // $WAYLAND_SOCKET wins over any name; an absolute name stands as it is; the precision limits
   // keep each form inside a 512-byte buffer.
   if (sock && sock[0])
      snprintf(buf, n, "descriptor %.32s of $WAYLAND_SOCKET", sock);
   else if (name[0] == '/')
      snprintf(buf, n, "%.200s", name);
   else if (dir && dir[0])
      snprintf(buf, n, "%.200s/%.200s%s", dir, name, why);
   else
      snprintf(buf, n, "%.200s%s", name, why);
}

void wayland_say_no_compositor(const char *name, int err)
{
   char place[512];
   const char *dir = getenv("XDG_RUNTIME_DIR");
   const char *sock = getenv("WAYLAND_SOCKET");
   const char *why = strerror(err);
   struct stat st;

   wayland_display_place(name, place, sizeof(place));
   // With no socket, a relative name and no runtime directory there was no path to try, so errno
   // says nothing useful.
   if (!(sock && sock[0]) && name[0] != '/' && !(dir && dir[0])) {
      why = "$XDG_RUNTIME_DIR is not set";
   } else if (!(sock && sock[0])) {
      char path[512];
      if (name[0] == '/')
         snprintf(path, sizeof(path), "%s", name);
      else
         snprintf(path, sizeof(path), "%s/%s", dir, name);
      // A missing path keeps strerror(err); only something there that is no socket changes the
      // reason.
      if (stat(path, &st) == 0 && !S_ISSOCK(st.st_mode))
         why = "not a socket";
   }
   fprintf(stderr, "lumidaisy: no Wayland compositor at %s: %s\n", place, why);
}

bool wayland_display_live(void)
{
   const char *name = getenv("WAYLAND_DISPLAY");

   // Unlike wayland_connect(NULL), no fallback to "wayland-0" counts here.
   if (!name || !name[0])
      return false;
   struct wl_display *d = wayland_connect(NULL);
   if (!d)
      return false;
   wl_display_disconnect(d);
   return true;
}
