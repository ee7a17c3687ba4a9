/* The F12 screenshot: the next free numbered BMP in the data folder. */
#include "app/checked_pack.h"
#include "app/screenshot.h"
#include "platform/system.h"
#include "platform/winapi.h"
#include "scene/scene.h"

#include <stdio.h>

/* Races for a name (another process making it between the search and the
 * creation) tried before giving up. */
#define SCREENSHOT_TRIES 1000

int screenshot_path(char *path, size_t size)
{
   const char *dir = data_dir[0] ? data_dir : ".";

   for (int n = 0;; n++) {
      int len = snprintf(path, size, "%s" PATH_SEPARATOR "lumidaisy%02d.bmp", dir, n);
      if (len < 0 || (size_t)len >= size)
         return -1;
      int state = path_entry_state(path);
      if (state <= 0)
         return (state == 0) ? 0 : -1;
   }
}

/* create_screenshot_file:
 *  Creates the first free numbered file exclusively, never through a link:
 *  a name made by someone else after the search sends the search on.
 *  Returns it open, with its name in path, or NULL.
 */
static PACKFILE *create_screenshot_file(char *path, size_t size)
{
   for (int tries = 0; tries < SCREENSHOT_TRIES; tries++) {
      PACKFILE *f;
      if (screenshot_path(path, size) != 0)
         return NULL;
      int made = file_create_new_pf(path, &f);
      if (made != FILE_TAKEN)
         return (made == 0) ? f : NULL;
   }
   return NULL;
}

/* write_screenshot:
 *  bmp with pal as a BMP into file, which it closes. 0 when the whole
 *  file was written; the first write that fails (a full disk) ends the
 *  writing.
 */
static int write_screenshot(PACKFILE *file, BITMAP *bmp, const RGB *pal)
{
   PACKFILE *f = pack_open_checked(file);
   int failed;

   if (!f)
      return -1;
   *allegro_errno = 0;
   failed = save_bmp_pf(f, bmp, (RGB *)pal) != 0 || pack_ferror(f) || *allegro_errno;
   failed = (pack_fclose(f) != 0) || failed;
   return failed ? -1 : 0;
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

   PACKFILE *f = create_screenshot_file(path, sizeof(path));
   if (!f) {
      tell_user("Screen shot could not be saved to %s\n", path);
      return;
   }

   clamp_palette(p, pal);
   if (write_screenshot(f, bmp, pal) != 0) {
      file_remove(path);   /* ours: made above, so no partial file stays */
      tell_user("Screen shot could not be saved to %s\n", path);
      return;
   }
   tell_user("Screen shot saved to %s\n", path);
}
