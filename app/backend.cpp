/* Which display system the full-screen mode runs on. */
#include "app/modes.h"

#include <stdio.h>
#include <string.h>

#define BACKEND_OPTION "--backend"

int take_backend_option(int argc, char **argv, char **kept, int *kept_count)
{
   const size_t n = sizeof(BACKEND_OPTION) - 1;
   const char *value = NULL;
   int found = 0, k = 0;

   for (int a = 0; a < argc; a++) {
      if (a == 0 || strncmp(argv[a], BACKEND_OPTION, n) != 0 ||
          (argv[a][n] != '=' && argv[a][n] != '\0')) {
         kept[k++] = argv[a];
         continue;
      }
      found = 1;
      if (argv[a][n] == '=')
         value = argv[a] + n + 1;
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
   fprintf(stderr, "lumidaisy: --backend takes x11 or wayland, not '%s'\n", value);
   return SAVER_BACKEND_BAD;
}
