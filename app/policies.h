/* The run policy of each displaying mode: what ends it, what it shows
 * while it builds, how its palette keeps time. One function per mode,
 * which the mode runs with and its tests take.
 */
#ifndef LUMIDAISY_POLICIES_H
#define LUMIDAISY_POLICIES_H

#include "app/run.h"

/* saver_policy:
 *  The full-screen mode's: every monitor, ends on input, the waiting text
 *  while it builds, the picture saved when F12 is held at the end; 1 when
 *  its windows go away.
 */
run_policy saver_policy(void);

/* host_policy:
 *  Host mode's on target (PRESENT_WINDOW with the host's window, 0: the
 *  root; PRESENT_OWN_WINDOW; PRESENT_BACKGROUND): never ends on input, the
 *  palette's phase follows the wall clock; 0 when its window goes (the
 *  host ending us), 1 when the compositor under the background goes.
 */
run_policy host_policy(int target, unsigned long window);

/* preview_policy:
 *  The preview's: in the host's pane (PRESENT_WINDOW), or with pane 0 a
 *  PREVIEW_SIZE x PREVIEW_SIZE window of our own that cannot be resized;
 *  never ends on input, no waiting text, steps counted from the picture's
 *  showing; 0 when its window goes.
 */
#define PREVIEW_SIZE 256
run_policy preview_policy(unsigned long pane);

#endif
