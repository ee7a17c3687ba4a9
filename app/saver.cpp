/* Full-screen mode: the single-instance lock, the library's start, and
 * the run on the chosen presenter: ends on input, shows the waiting text,
 * saves the picture when F12 is held at the end.
 */
#include "app/modes.h"
#include "app/policies.h"
#include "app/run.h"
#include "platform/signals.h"
#include "platform/winapi.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* start_library:
 *  The library for the presenter: on a Wayland compositor only its
 *  pictures (no display driver at all); elsewhere its own start, which
 *  also gives the screenshot's message box. 0 on success.
 */
static int start_library(const presenter *pr)
{
   if (strcmp(pr->name, "wayland") == 0)
      return install_allegro(SYSTEM_NONE, &errno, atexit);
   return allegro_init();
}

run_policy saver_policy(void)
{
   run_policy policy;

   memset(&policy, 0, sizeof(policy));
   policy.target = PRESENT_FULL_SCREEN;
   policy.ends_on_input = 1;
   policy.waiting_text = 1;
   policy.screenshot = 1;
   policy.gone_result = 1;
   return policy;
}

int do_saver(const char *presenter_name)
{
   HANDLE mutex = CreateMutexA(NULL, TRUE, SAVER_TITLE);

   if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS)
      return -1;

   const presenter *pr = pick_presenter(presenter_name);
   if (!pr) {
      ReleaseMutex(mutex);
      return 1;
   }

   /* Without a display the library cannot start, and nothing of it may be
    * used then. Its start installs signal handlers of its own: ours go back
    * once it is up. */
   hold_quit_signals();
   if (start_library(pr) != 0) {
      install_quit_signals();
      fprintf(stderr, "lumidaisy: no display to show the saver on\n");
      ReleaseMutex(mutex);
      return 1;
   }
   install_quit_signals();
   set_color_depth(8);

   seed_from_clock();
   read_config();

   run_policy policy = saver_policy();
   int result = run_scenes(pr, &policy);

   ReleaseMutex(mutex);
   return result;
}

int start_saver(int backend)
{
   return do_saver(backend == SAVER_BACKEND_WAYLAND ? "wayland"
                   : backend == SAVER_BACKEND_X11   ? "x11"
                                                    : NULL);
}
