/* Preview mode: the scene at the size of the host's pane (256 x 256 in a
 * window of our own without one), cycling at the speed set; ends with the
 * pane or our window, or on a quit signal, never on input.
 */
#include "app/modes.h"
#include "app/policies.h"
#include "app/run.h"
#include "platform/signals.h"
#include "settings/config.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* preview_presenter:
 *  The presenter that shows in another program's window: the X server's
 *  where the build has it (a compositor has no such window), else the
 *  platform's own. NULL (one line on stderr) when there is none.
 */
static const presenter *preview_presenter(void)
{
   for (int i = 0; presenters[i]; i++)
      if (strcmp(presenters[i]->name, "x11") == 0)
         return presenters[i];
   return pick_presenter(NULL);
}

run_policy preview_policy(unsigned long pane)
{
   run_policy policy;

   memset(&policy, 0, sizeof(policy));
   if (pane) {
      policy.target = PRESENT_WINDOW;
      policy.window = pane;
   }
   else {
      policy.target = PRESENT_OWN_WINDOW;
      policy.width = policy.height = PREVIEW_SIZE;
   }
   /* the pane or our window going is the host (or the user) ending us */
   policy.gone_result = 0;
   return policy;
}

int do_preview(HINSTANCE, HINSTANCE, HWND parent)
{
   const presenter *pr = preview_presenter();

   if (!pr)
      return 1;
   hold_quit_signals();
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   install_quit_signals();
   set_color_depth(8);

   seed_from_clock();
   read_config();

   run_policy policy = preview_policy((unsigned long)(uintptr_t)parent);
   return run_scenes(pr, &policy);
}
