/* Full-screen mode: the single-instance lock, the 8-bit full-screen
 * graphics mode, scene generation and the watch loop.
 */
#include "app/modes.h"
#include "app/monitors.h"
#include "app/saver.h"
#include "platform/winapi.h"
#include "scene/cancel.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <stdlib.h>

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
   int moved = span_monitors_pointer_moved();
   if (moved >= 0)
      return moved ? -1 : 0;
   if (mouse_x != mx)
      return -1;
   if (mouse_y != my)
      return -1;
   return 0;
}

/* saver_should_end:
 *  The stop check while the scene is built: -1 once a quit signal, a key,
 *  a mouse button, mouse movement or a change of the monitors has come,
 *  so that the run ends at once instead of after the build. While F12 is
 *  held (and no signal came) the picture is finished, so that it can be
 *  saved.
 */
static int saver_should_end(void)
{
   if (quit_requested() || span_monitors_changed())
      return -1;
   if (key[KEY_F12])
      return 0;
   return (keypressed() || mousepressed()) ? -1 : 0;
}

/* wait_step:
 *  Waits for the next retrace: the screen's, or over several monitors,
 *  where no graphics mode is set, the next tick of the simulated one.
 */
static void wait_step(void)
{
   if (!presentation_spans()) {
      vsync();
      return;
   }
   int tick = retrace_ticks;
   while (tick == retrace_ticks && !quit_requested())
      rest(1);
}

void force_draw(void)
{
   BITMAP *b = buffer;

   /* over several monitors every step shows the whole picture anyway */
   if (!b || !screen || presentation_spans())
      return;
   blit(b, screen, 0, 0, 0, 0, b->w, b->h);
}

/* take_reference_position:
 *  mx, my: the pointer's place once the library knows it (see
 *  pointer_place_known), so that a late report of where it already was is
 *  not taken for motion. A pointer that never enters the window (held by
 *  another program) leaves the library's own place after two seconds;
 *  input or a quit signal ends the wait at once.
 */
static void take_reference_position(void)
{
   for (int waited = 0; waited < 2000 && !pointer_place_known(); waited++) {
      if (keypressed() || mouse_b || quit_requested())
         break;
      rest(1);
   }
   mx = mouse_x;
   my = mouse_y;
}

int do_saver(void)
{
   HANDLE mutex = CreateMutexA(NULL, TRUE, SAVER_TITLE);

   if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS)
      return -1;

   /* The monitors are asked for before the graphics mode is set: some
    * servers move the pointer when asked, which would end the run. */
   RECT monitors[MONITORS_ASKED];
   int monitor_count = get_monitor_rects(monitors, MONITORS_ASKED);

   /* Without a display the library cannot start, and nothing of it may be
    * used then. Its start installs signal handlers of its own: ours go back
    * once it is up. */
   hold_quit_signals();
   if (allegro_init() != 0) {
      ReleaseMutex(mutex);
      return 1;
   }
   install_keyboard();
   install_mouse();
   install_pacing();
   install_quit_signals();
   set_color_depth(8);

   int w, h;
   if (open_presentation(monitors, monitor_count, &w, &h) != 0) {
      ReleaseMutex(mutex);
      return 1;
   }

   set_display_switch_mode(SWITCH_BACKAMNESIA);
   set_display_switch_callback(SWITCH_IN, force_draw);
   set_window_title(SAVER_TITLE);

   buffer = create_bitmap_ex(8, w, h);
   if (!buffer) {
      release_presentation();
      ReleaseMutex(mutex);
      return 1;
   }

   show_waiting_message(monitors, monitor_count);
   take_reference_position();

   /* The scene's own pictures are 8-bit whatever the screen is. */
   set_color_depth(8);

   seed_from_clock();
   read_config();
   ss_set_cancel(saver_should_end);
   int built = build_screen_scene(monitors, monitor_count);
   ss_set_cancel(NULL);

   if (built == 0) {
      present_buffer();
      while (!keypressed() && !mousepressed() && !quit_requested() && !span_monitors_changed()) {
         wait_step();
         ss_update(TRUE);
         present_step();
         rest(16);
      }
   }

   /* From here on the screen may go away (the screenshot leaves the
    * full-screen mode to show its message) and buffer will: no more
    * redraws from the library's input thread. */
   remove_display_switch_callback(force_draw);

   /* a scene cut short is no picture, and a run told to end by a signal
    * shows no message: nothing to save. Asked before the window over
    * several monitors goes, which takes the keyboard's state with it. */
   int save = built == 0 && !quit_requested() && key[KEY_F12];

   release_presentation();

   if (save)
      screenshot(buffer);

   BITMAP *b = buffer;
   buffer = NULL;
   destroy_bitmap(b);
   ReleaseMutex(mutex);
   return 0;
}
