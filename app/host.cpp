/* Host mode: the scene at the size of the host's window (or one of our
 * own, or of each output's background on Wayland), its palette phase
 * following the wall clock, rebuilt when the window changes size; ends on
 * a quit signal or when the window goes away, never on input.
 */
#include "app/host.h"
#include "app/modes.h"
#include "app/policies.h"
#include "app/run.h"
#include "platform/signals.h"
#include "settings/config.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* host_presenter:
 *  The presenter host mode runs on, and in *target what it is opened on.
 *  A window named (an id, $XSCREENSAVER_WINDOW's) or --window is X11's; so
 *  is everything with backend SAVER_BACKEND_X11. --root without a window,
 *  or no target, is the outputs' background on Wayland (asked for, or
 *  left to us and a compositor answers), else the root window or a window
 *  of our own on X11. NULL (one line on stderr) when the build has none.
 */
static const presenter *host_presenter(const host_options *opt, int backend, int *target)
{
   const presenter *pr;
   int x11_target = opt->target == HOST_TARGET_OWN ? PRESENT_OWN_WINDOW : PRESENT_WINDOW;
   int background = (opt->target == HOST_TARGET_ROOT && opt->window_id == 0) ||
                    (opt->target == HOST_TARGET_OWN && !opt->window_given);

   *target = x11_target;
   if (backend == SAVER_BACKEND_X11 || (backend == SAVER_BACKEND_AUTO && !background))
      return pick_presenter("x11");
   if (backend == SAVER_BACKEND_WAYLAND)
      pr = pick_presenter("wayland");
   else if (!(pr = pick_presenter(NULL)) || strcmp(pr->name, "wayland") != 0)
      return pick_presenter("x11");
   if (pr && background)
      *target = PRESENT_BACKGROUND;
   return pr;
}

/* take_background_lock:
 *  One background per compositor: a lock named after the compositor's
 *  socket ($WAYLAND_DISPLAY, wayland-0 when unset, in $XDG_RUNTIME_DIR
 *  unless it is a path), taken as the full-screen saver takes its own (a
 *  file in the runtime folder). The handle; NULL, with one line on
 *  stderr, when another process holds it or no lock can be had.
 */
static HANDLE take_background_lock(void)
{
   const char *display = getenv("WAYLAND_DISPLAY");
   const char *runtime = getenv("XDG_RUNTIME_DIR");
   char name[1024];

   if (!display || !display[0])
      display = "wayland-0";
   if (display[0] == '/' || !runtime || !runtime[0])
      snprintf(name, sizeof(name), "%s background %s", SAVER_TITLE, display);
   else
      snprintf(name, sizeof(name), "%s background %s/%s", SAVER_TITLE, runtime, display);
   HANDLE lock = CreateMutexA(NULL, TRUE, name);
   if (lock && GetLastError() != ERROR_ALREADY_EXISTS)
      return lock;
   if (lock)
      fprintf(stderr, "lumidaisy: another background already runs on %s\n", display);
   else
      fprintf(stderr, "lumidaisy: no private folder for the background's lock\n");
   return NULL;
}

run_policy host_policy(int target, unsigned long window)
{
   run_policy policy;

   memset(&policy, 0, sizeof(policy));
   policy.target = target;
   policy.window = window;
   policy.clock_phase = 1;
   /* a host's window that goes is the host ending us; a compositor that
    * goes is a failure */
   policy.gone_result = target == PRESENT_BACKGROUND ? 1 : 0;
   return policy;
}

int do_host(const host_options *opt, int backend)
{
   int target;
   const presenter *pr = host_presenter(opt, backend, &target);
   HANDLE lock = NULL;

   if (!pr)
      return 1;
   if (target == PRESENT_BACKGROUND && !(lock = take_background_lock()))
      return -1;
   hold_quit_signals();
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   install_quit_signals();
   set_color_depth(8);

   read_config();
   apply_settings_flags(&opt->flags);
   seed_from_clock();

   run_policy policy = host_policy(target, opt->window_id);
   int result = run_scenes(pr, &policy);
   if (lock)
      ReleaseMutex(lock);
   return result;
}

int run_host(int argc, char **argv, int backend)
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
   return do_host(&opt, backend);
}
