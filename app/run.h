/* The one loop every displaying mode runs: a presenter shows one scene per
 * output and the palette cycles, under a small policy per mode.
 */
#ifndef LUMIDAISY_RUN_H
#define LUMIDAISY_RUN_H

#include "platform/present.h"

/* The title of the windows the loop opens; the modes name their locks
 * after it. */
#define SAVER_TITLE "Lumidaisy Screen Saver"

/* What differs between the modes. */
struct run_policy {
   int target;               /* PRESENT_FULL_SCREEN, PRESENT_WINDOW, PRESENT_OWN_WINDOW,
                              * PRESENT_BACKGROUND */
   unsigned long window;     /* for PRESENT_WINDOW (0: the root) */
   int width, height;        /* for PRESENT_OWN_WINDOW: a fixed size (0: resizable) */
   int ends_on_input;        /* a key, a button or motion ends the run */
   int waiting_text;         /* "Generating image, please wait..." while building */
   int screenshot;           /* F12 held at the end saves the picture */
   int clock_phase;          /* the palette's phase follows the wall clock */
   int gone_result;          /* the result when the window goes away */
};

/* run_scenes:
 *  Opens pr on the policy's target, builds a scene per output (the settings
 *  record as it stands) and cycles the palette until the run ends: a quit
 *  signal (0), the display asking us to end (0), input when the policy ends
 *  on it (0), the window gone (policy's gone_result), the connection to the
 *  display broken (1). Outputs that come, go or change size get their
 *  scenes anew; nothing is drawn while nothing can be seen. 1, with one
 *  line on stderr, when pr cannot be opened or a picture cannot be made.
 */
int run_scenes(const presenter *pr, const run_policy *policy);

/* pick_presenter:
 *  The presenter called name, or with name NULL the first one available;
 *  NULL (one line on stderr) when there is none.
 */
const presenter *pick_presenter(const char *name);

/* run_set_clock:
 *  The loop reads now_ms (ms, never going back) for both its clocks: the
 *  steady one that paces the steps and the frames, and the wall clock a
 *  run that follows it takes its phase from. A caller that sets the time
 *  itself (a test) makes a run exact whatever the machine's speed; NULL
 *  gives the loop the machine's clocks again.
 */
void run_set_clock(long long (*now_ms)(void));

#endif
