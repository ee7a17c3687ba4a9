/* Presenters: how a platform shows the program's 8-bit pictures on a
 * display and reads the input that ends a run.
 *
 * A presenter covers one or more outputs (monitors, or the one window it
 * was given), each shown its own picture through one palette. The program
 * holds the presenters its platform built in one table and picks one at run
 * time; a presenter the build left out is simply not in the table. Every
 * presenter implements each call below; the loop in app/ owns the pace and
 * the pictures, a presenter only shows them.
 */
#ifndef LUMIDAISY_PRESENT_H
#define LUMIDAISY_PRESENT_H

#include "platform/convert.h"
#include "platform/winapi.h"

/* What a presenter is opened on. */
enum {
   PRESENT_FULL_SCREEN,   /* every monitor, the keyboard and the pointer taken */
   PRESENT_WINDOW,        /* a window that a host hands over (0: the root) */
   PRESENT_OWN_WINDOW,    /* a window of our own: resizable, or of a fixed size */
   PRESENT_BACKGROUND     /* every monitor's background, beneath all windows;
                           * no input taken, the pointer left alone */
};

/* What a presenter is opened on: the kind (PRESENT_*) and what the kind
 * takes. */
struct present_target {
   int kind;
   unsigned long window;   /* PRESENT_WINDOW: the host's window (0: the root) */
   int width, height;      /* PRESENT_OWN_WINDOW: its client area, which cannot
                            * be resized then; 0: resizable, at the
                            * presenter's own first size */
   const char *title;      /* a window of our own */
};

/* The events a presenter reports (present_events), as bits. */
#define PRESENT_INPUT    1    /* a key, a button, scrolling or pointer motion */
#define PRESENT_F12      2    /* F12 is held (from the input that ended a run: at that moment) */
#define PRESENT_CHANGED  4    /* outputs came, went, moved or changed size */
#define PRESENT_HIDDEN   8    /* nothing of the picture can be seen, or the display
                               * wants no new one yet (a state) */
#define PRESENT_EXPOSED  16   /* seen again, or a part needs the picture again */
#define PRESENT_CLOSED   32   /* the display asked us to end */
#define PRESENT_GONE     64   /* the window, the display or the compositor went away */
#define PRESENT_DARK     128  /* every output is dark: the display's screen saver blanks
                               * it, or its power is off (a state) */
#define PRESENT_LOST     256  /* with GONE: the connection to the display broke, a
                               * failure whatever the mode (its window going is not) */

/* The largest number of outputs the program serves at once. */
#define PRESENT_OUTPUTS_MAX 64

/* One presenter: a name for --backend and one function per call. */
struct presenter {
   const char *name;

   /* available: whether the display system this presenter serves is there
    * (an answering compositor, an X display, ...). */
   bool (*available)(void);

   /* open: covers the target. 0 on success; -1 when there is no display,
    * the target names no window, or it cannot show the picture, with one
    * line in why (empty when the reason has been told already, or the
    * open was cut short by a quit signal). */
   int (*open)(const present_target *target, char *why, int why_size);

   /* outputs: the outputs that have a size, each an id and its place (in
    * pixels, right and bottom exclusive; the picture shown on it has that
    * size), up to max; returns how many. */
   int (*outputs)(int *ids, RECT *places, int max);

   /* monitors: the monitors that output id spans, in its own coordinates,
    * up to max; 0 when it is one monitor (or the platform cannot tell). */
   int (*monitors)(int id, RECT *out, int max);

   /* events: takes what has arrived and, when nothing but PRESENT_HIDDEN,
    * PRESENT_DARK or PRESENT_F12 and no quit signal is pending, waits up
    * to wait_ms (0: no wait) for more. The PRESENT_* bits: INPUT, CLOSED
    * and GONE hold once they came; HIDDEN, DARK and F12 while true;
    * EXPOSED clears by being returned, CHANGED at the latest when outputs
    * is next called. Input is read while DARK as at any time. A presenter
    * that learns of the light's return only by asking (a power level
    * read) asks at least once a second, cutting its wait short for it, so
    * that DARK clears within a second of the light's return. Nothing a
    * presenter does keeps a display lit or resets the timers that darken
    * it. */
   int (*events)(int wait_ms);

   /* show: the whole of the 8-bit pic, the output's size, on output id,
    * each index shown as colours gives it (colours->xrgb; colours->pal
    * where the display takes only a 6-bit palette). The presenter keeps
    * pic for palette until it is shown another or closed. */
   void (*show)(int id, BITMAP *pic, const frame_colours *colours);

   /* palette: every output's last picture through changed colours. */
   void (*palette)(const frame_colours *colours);

   /* close: removes what open made, gives the keyboard and the pointer
    * back and disconnects. Safe when open failed. */
   void (*close)(void);
};

/* present_one_output:
 *  outputs for a presenter that shows one w x h picture over all it
 *  covers: output 0 at (0, 0); none while w or h is not positive.
 */
static inline int present_one_output(int *ids, RECT *places, int max, int w, int h)
{
   if (max < 1 || w <= 0 || h <= 0)
      return 0;
   ids[0] = 0;
   places[0].left = places[0].top = 0;
   places[0].right = w;
   places[0].bottom = h;
   return 1;
}

/* present_one_output_monitors:
 *  monitors for such a presenter: the n monitors of list for output 0 (up
 *  to max), none for any other id.
 */
static inline int present_one_output_monitors(int id, const RECT *list, int n, RECT *out, int max)
{
   if (id != 0)
      return 0;
   if (n > max)
      n = max;
   for (int i = 0; i < n; i++)
      out[i] = list[i];
   return n;
}

/* presenters: the platform's presenters in the order they are preferred
 * when the user names none, NULL-terminated. */
extern const presenter *const presenters[];

#endif
