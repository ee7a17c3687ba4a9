/* Host mode: the scene at the size of the host's window (or one of our
 * own), its palette phase following the wall clock, rebuilt when the
 * window changes size; ends on a quit signal or when the window goes
 * away, never on input.
 */
#include "app/host.h"
#include "app/modes.h"
#include "app/run.h"
#include "platform/signals.h"
#include "settings/config.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int do_host(const host_options *opt)
{
   const presenter *pr = pick_presenter("x11");

   if (!pr)
      return 1;
   hold_quit_signals();
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   install_quit_signals();
   set_color_depth(8);

   read_config();
   apply_settings_flags(&opt->flags);
   seed_from_clock();

   run_policy policy;
   memset(&policy, 0, sizeof(policy));
   policy.target = opt->target == HOST_TARGET_OWN ? PRESENT_OWN_WINDOW : PRESENT_WINDOW;
   policy.window = opt->window_id;
   policy.clock_phase = 1;
   policy.gone_result = 0;
   return run_scenes(pr, &policy);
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
