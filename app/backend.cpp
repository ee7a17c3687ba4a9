/* Which display system the full-screen mode runs on. */
#include "app/modes.h"
#include "platform/winapi.h"

#include <stdio.h>
#include <string.h>

#define BACKEND_OPTION "--backend"

/* remove_span:
 *  Cuts len characters at s out of the line, with the blank before them
 *  (or, at the line's start, the one after them).
 */
static void remove_span(char *line, char *s, size_t len)
{
   char *from = s, *to = s + len;

   if (from > line && from[-1] == ' ')
      from--;
   else if (*to == ' ')
      to++;
   memmove(from, to, strlen(to) + 1);
}

int take_backend_option(char *cmdline)
{
   char value[32];
   char *s = cmdline;

   for (;;) {
      s = strstr(s, BACKEND_OPTION);
      if (!s)
         return SAVER_BACKEND_AUTO;
      char after = s[sizeof(BACKEND_OPTION) - 1];
      if ((s == cmdline || s[-1] == ' ') && (after == '=' || after == ' ' || after == '\0'))
         break;
      s++;
   }

   char *v = s + sizeof(BACKEND_OPTION) - (s[sizeof(BACKEND_OPTION) - 1] == '\0');
   size_t vlen = strcspn(v, " ");
   snprintf(value, sizeof(value), "%.*s", (int)(vlen < sizeof(value) ? vlen : sizeof(value) - 1), v);
   remove_span(cmdline, s, (size_t)(v + vlen - s));

   if (strcmp(value, "x11") == 0)
      return SAVER_BACKEND_X11;
   if (strcmp(value, "wayland") == 0)
      return SAVER_BACKEND_WAYLAND;
   fprintf(stderr, "lumidaisy: --backend takes x11 or wayland, not '%s'\n", value);
   return SAVER_BACKEND_BAD;
}

int start_saver(int backend)
{
   if (backend == SAVER_BACKEND_WAYLAND ||
       (backend == SAVER_BACKEND_AUTO && wayland_display_live()))
      return do_saver_wayland();
   return do_saver();
}
