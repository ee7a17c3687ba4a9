/* Full-screen mode: the single-instance lock, the 8-bit full-screen
 * graphics mode, scene generation and the watch loop.
 */
#include "app/modes.h"
#include "app/saver.h"
#include "platform/winapi.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <stdlib.h>
#include <time.h>

int mx, my;

static volatile int retrace_ticks;

/* retrace_tick:
 *  A timer at the simulated retrace's rate. The library advances its
 *  simulated 70 Hz retrace only as often as its timer thread wakes, which
 *  this timer sets; its own count is not used.
 */
static void retrace_tick(void)
{
   retrace_ticks++;
}
END_OF_STATIC_FUNCTION(retrace_tick)

/* install_pacing:
 *  Installs the library's timer, without which rest() returns at once and
 *  vsync() does not wait, and the timer that keeps the simulated retrace at
 *  70 Hz.
 */
static void install_pacing(void)
{
   LOCK_VARIABLE(retrace_ticks);
   LOCK_FUNCTION(retrace_tick);
   install_timer();
   install_int_ex(retrace_tick, BPS_TO_TIMER(70));
}

/* seed_noise:
 *  Seeds rand() from the clock, so that each run's noise differs.
 */
static void seed_noise(void)
{
   srand((unsigned)time(NULL) ^ (process_id() << 16));
}

int set_screen_resolution(void)
{
   int w, h, depth;

   if (get_desktop_resolution(&w, &h) != 0) {
      w = 1024;
      h = 768;
   }
   set_color_depth(8);
   if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, w, h, 0, 0) == 0)
      return 0;

   /* Displays that no longer offer 8 bits: the desktop's depth, with the
    * picture drawn through the palette at every step. */
   depth = desktop_color_depth();
   if (depth <= 8)
      return 1;
   set_color_depth(depth);
   if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, w, h, 0, 0) != 0) {
      set_color_depth(8);
      return 1;
   }
   return 0;
}

int mousepressed(void)
{
   if (mouse_b)
      return -1;
   if (mouse_x != mx)
      return -1;
   if (mouse_y != my)
      return -1;
   return 0;
}

void force_draw(void)
{
   BITMAP *b = buffer;

   if (!b || !screen)
      return;
   blit(b, screen, 0, 0, 0, 0, b->w, b->h);
}

int do_saver(void)
{
   HANDLE mutex = CreateMutexA(NULL, TRUE, SAVER_TITLE);

   if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS)
      return -1;

   /* Without a display the library cannot start, and nothing of it may be
    * used then. */
   if (allegro_init() != 0) {
      ReleaseMutex(mutex);
      return 1;
   }
   install_keyboard();
   install_mouse();
   install_pacing();
   set_color_depth(8);

   if (set_screen_resolution() != 0) {
      ReleaseMutex(mutex);
      return 1;
   }

   set_display_switch_mode(SWITCH_BACKAMNESIA);
   set_display_switch_callback(SWITCH_IN, force_draw);
   set_window_title(SAVER_TITLE);

   buffer = create_bitmap_ex(8, SCREEN_W, SCREEN_H);
   if (!buffer) {
      ReleaseMutex(mutex);
      return 1;
   }

   mx = mouse_x;
   my = mouse_y;

   textprintf_centre_ex(screen, font, buffer->w / 2, buffer->h / 2,
                        makecol(255, 255, 255), -1, "Generating image, please wait...");

   /* The scene's own pictures are 8-bit whatever the screen is. */
   set_color_depth(8);

   seed_noise();
   read_config();
   ss_init();

   present_buffer();

   while (!keypressed() && !mousepressed()) {
      vsync();
      ss_update(TRUE);
      if (bitmap_color_depth(screen) != 8)
         present_buffer();
      rest(16);
   }

   /* From here on the screen may go away (the screenshot leaves the
    * full-screen mode to show its message) and buffer will: no more
    * redraws from the library's input thread. */
   remove_display_switch_callback(force_draw);

   release_presentation();
   if (key[KEY_F12])
      screenshot(buffer);

   BITMAP *b = buffer;
   buffer = NULL;
   destroy_bitmap(b);
   ReleaseMutex(mutex);
   return 0;
}
