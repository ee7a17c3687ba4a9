/* Host mode: the scene at the size of the host's window, its palette phase
 * following the wall clock, rebuilt when the window changes size; ends on
 * a quit signal or when the window goes away, never on input.
 */
#include "app/host.h"
#include "app/modes.h"
#include "platform/winapi.h"
#include "scene/cancel.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <chrono>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define HOST_TITLE      "Lumidaisy Screen Saver"
#define HOST_OWN_WIDTH  640
#define HOST_OWN_HEIGHT 480
#define HOST_HIDDEN_WAIT_MS 60000   /* longest sleep while unseen; any event ends it */

static PALETTE built;   /* the gradient as built, phase 0 */

static long long wall_ms(void)
{
   using namespace std::chrono;
   return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/* host_stop_check:
 *  The scene stops building when a quit signal came or the window went
 *  away or changed its size.
 */
static int host_stop_check(void)
{
   return quit_requested() || (host_window_events(0) & (HOST_GONE | HOST_RESIZED));
}

/* set_phase:
 *  p becomes the built gradient turned by phase cycling steps, and the
 *  library's current palette.
 */
static void set_phase(int phase)
{
   memcpy(p, built, sizeof(PALETTE));
   for (int i = 0; i < phase; i++)
      ss_rotate();
   upload_palette(p);
}

/* build_at_size:
 *  A new buffer at the window's size with the scene in it. 0 when built;
 *  -1 when stopped (signal, window gone or resized again); 1 when the
 *  picture cannot be made.
 */
static int build_at_size(void)
{
   int w, h;

   host_window_size(&w, &h);
   if (buffer) {
      destroy_bitmap(buffer);
      buffer = NULL;
   }
   if (w <= 0 || h <= 0)
      return -1;
   buffer = create_bitmap(w, h);
   if (!buffer)
      return 1;
   clear_bitmap(buffer);
   ss_set_cancel(host_stop_check);
   int r = ss_init();
   ss_set_cancel(NULL);
   if (r != 0)
      return -1;
   memcpy(built, p, sizeof(PALETTE));
   return 0;
}

/* cycle:
 *  Shows the scene and follows the clock's phase until the window changes
 *  size (returns 0), or a signal or the window's end (returns -1). While
 *  nothing of the window can be seen nothing is drawn and the process
 *  sleeps until the window's state changes; seen again, it shows the
 *  clock's phase of that moment, so that every monitor stays in step.
 */
static int cycle(void)
{
   int shown = -1;   /* the phase on screen; -1: the picture must go up whole */
   int bits = host_window_events(0);

   for (;;) {
      if (quit_requested() || (bits & HOST_GONE))
         return -1;
      if (bits & HOST_RESIZED)
         return 0;
      int wait = HOST_HIDDEN_WAIT_MS;
      if (bits & HOST_HIDDEN) {
         shown = -1;
      }
      else {
         int phase = host_phase(wall_ms());
         if (phase != shown)
            set_phase(phase);
         if (shown < 0 || (bits & HOST_EXPOSED))
            host_window_show(buffer);
         else if (phase != shown)
            host_window_cycle(buffer);
         shown = phase;
         /* sleep until the next step's moment */
         long long now = wall_ms();
         long long next = ((now * HOST_STEPS_PER_SECOND) / 1000 + 1) * 1000 / HOST_STEPS_PER_SECOND;
         wait = (next - now < 1) ? 1 : (int)(next - now);
      }
      bits = host_window_events(wait);
   }
}

int do_host(const host_options *opt)
{
   int result = 0;
   int attached;

   hold_quit_signals();
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   install_quit_signals();
   set_palette(default_palette);

   if (opt->target == HOST_TARGET_OWN)
      attached = host_window_create(HOST_OWN_WIDTH, HOST_OWN_HEIGHT, HOST_TITLE);
   else
      attached = host_window_attach(opt->window_id);
   if (attached == -1) {
      fprintf(stderr, "lumidaisy: cannot open the X display\n");
      return 1;
   }
   if (attached != 0) {
      fprintf(stderr, "lumidaisy: there is no window 0x%lx\n", opt->window_id);
      return 1;
   }
   char why[256];
   if (!host_window_drawable(why, (int)sizeof(why))) {
      fprintf(stderr, "lumidaisy: %s\n", why);
      host_window_close();
      return 1;
   }

   read_config();
   apply_settings_flags(&opt->flags);
   seed_from_clock();

   while (!quit_requested()) {
      int r = build_at_size();
      if (r > 0) {
         result = 1;
         break;
      }
      if (r == 0 && cycle() < 0)
         break;
      if (r < 0 && (host_window_events(0) & HOST_GONE))
         break;
   }

   host_window_close();
   if (buffer) {
      destroy_bitmap(buffer);
      buffer = NULL;
   }
   return result;
}

int run_host(int argc, char **argv)
{
   host_options opt;
   char err[256];

   if (parse_host_command_line(argc, argv, getenv("XSCREENSAVER_WINDOW"), &opt,
                               err, sizeof(err)) != 0) {
      fprintf(stderr, "lumidaisy: %s\n", err);
      return 2;
   }
   if (opt.help) {
      print_host_usage(stdout);
      return 0;
   }
   if (opt.visual_ignored)
      fprintf(stderr, "lumidaisy: -visual is ignored: the picture uses the window's own visual\n");
   return do_host(&opt);
}
