/* Which display system the full-screen mode runs on. */
#include "app/modes.h"

#include <stdio.h>
#include <string.h>

#define BACKEND_OPTION "--backend"

/* backend_rest:
 *  What follows the option's name in arg, "--backend" or, as every long
 *  option may, "-backend": "=NAME" or "" (the name is the next argument).
 *  NULL when arg is not the option (another word, "--backends=...").
 */
static const char *backend_rest(const char *arg)
{
   const size_t n = sizeof(BACKEND_OPTION) - 1;
   const char *rest;

   if (strncmp(arg, BACKEND_OPTION, n) == 0)
      rest = arg + n;
   else if (strncmp(arg, BACKEND_OPTION + 1, n - 1) == 0)
      rest = arg + n - 1;
   else
      return NULL;
   return (rest[0] == '=' || rest[0] == '\0') ? rest : NULL;
}

int take_backend_option(int argc, char **argv, char **kept, int *kept_count)
{
   const char *value = NULL, *rest;
   char err[256];
   int found = 0, k = 0;

   for (int a = 0; a < argc; a++) {
      if (a == 0 || !(rest = backend_rest(argv[a]))) {
         kept[k++] = argv[a];
         continue;
      }
      found = 1;
      if (rest[0] == '=')
         value = rest + 1;
      else
         value = a + 1 < argc ? argv[++a] : "";
   }
   kept[k] = NULL;
   *kept_count = k;

   if (!found)
      return SAVER_BACKEND_AUTO;
   if (strcmp(value, "x11") == 0)
      return SAVER_BACKEND_X11;
   if (strcmp(value, "wayland") == 0)
      return SAVER_BACKEND_WAYLAND;
   /* cut like every other usage error: one line, whatever was given */
   snprintf(err, sizeof(err), "--backend takes x11 or wayland, not '%s'", value);
   fprintf(stderr, "lumidaisy: %s\n", err);
   return SAVER_BACKEND_BAD;
}
