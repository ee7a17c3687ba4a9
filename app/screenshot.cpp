/* The F12 screenshot: the next free numbered BMP in the data folder. */
#include "app/saver.h"
#include "platform/winapi.h"
#include "scene/scene.h"

#include <stdio.h>

int screenshot_path(char *path, size_t size)
{
   const char *dir = data_dir[0] ? data_dir : ".";

   for (int n = 0;; n++) {
      int len = snprintf(path, size, "%s" PATH_SEPARATOR "lumidaisy%02d.bmp", dir, n);
      if (len < 0 || (size_t)len >= size)
         return -1;
      int state = path_entry_state(path);
      if (state <= 0)
         return (state == 0) ? 0 : 1;
   }
}

/* tell_user:
 *  Leaves the full-screen mode, which gives the keyboard and the mouse back
 *  to the desktop, and shows the message in a box the user dismisses.
 */
static void tell_user(const char *format, const char *path)
{
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   allegro_message(format, path);
}

void screenshot(BITMAP *bmp)
{
   char path[1024];
   PALETTE pal;

   int found = screenshot_path(path, sizeof(path));

   if (found < 0) {
      tell_user("Screen shot could not be saved to %s\n", path);
      return;
   }

   clamp_palette(p, pal);
   if (save_bmp(path, bmp, pal) != 0) {
      if (found == 0)
         remove(path);   /* the name was free: drop what a failed write left */
      tell_user("Screen shot could not be saved to %s\n", path);
      return;
   }
   tell_user("Screen shot saved to %s\n", path);
}
