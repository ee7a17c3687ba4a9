/* The Wayland presenter: a surface on every output of the compositor that
 * $WAYLAND_DISPLAY names, above everything or as its background, each
 * shown its own picture at the pace the compositor asks for frames.
 */
#include "platform/present.h"
#include "platform/wayland/outputs.h"

#include <stdio.h>

/* The picture each output shows, for a palette change. */
static struct {
   int id;
   BITMAP *pic;
} shown[PRESENT_OUTPUTS_MAX];
static int shown_count;

static int wl_open(const present_target *t, char *why, int why_size)
{
   int how = t->kind;

   shown_count = 0;
   if (how != PRESENT_FULL_SCREEN && how != PRESENT_BACKGROUND) {
      snprintf(why, (size_t)why_size, "a Wayland compositor hands out no windows to draw in");
      return -1;
   }
   /* a compositor that is not there, or fails us, has been named in a
    * line of its own */
   if (outputs_open(how == PRESENT_BACKGROUND) != 0) {
      why[0] = '\0';
      return -1;
   }
   return 0;
}

static int wl_outputs(int *ids, RECT *places, int max)
{
   int n = outputs_list(ids, places, max);

   /* pictures of outputs gone are no longer shown */
   for (int i = shown_count - 1; i >= 0; i--) {
      int kept = 0;
      for (int k = 0; k < n; k++)
         kept |= ids[k] == shown[i].id;
      if (!kept)
         shown[i] = shown[--shown_count];
   }
   return n;
}

static int wl_monitors(int, RECT *, int)
{
   return 0;
}

/* wl_events:
 *  What came, and PRESENT_HIDDEN while every output holds a picture the
 *  compositor has not asked for (an output switched off, a surface it
 *  does not draw, or one slower than the steps): the loop then waits for
 *  the compositor instead of stepping.
 */
static int wl_events(int wait_ms)
{
   int bits = outputs_events(wait_ms), out = 0;

   if (bits & OUTPUTS_GONE)
      out |= PRESENT_GONE | PRESENT_LOST;
   if (bits & OUTPUTS_INPUT)
      out |= PRESENT_INPUT;
   if (bits & OUTPUTS_CHANGED)
      out |= PRESENT_CHANGED;
   if (bits & OUTPUTS_CLOSED)
      out |= PRESENT_CLOSED;
   if (outputs_f12_held())
      out |= PRESENT_F12;
   if (outputs_waiting())
      out |= PRESENT_HIDDEN;
   return out;
}

static void wl_show(int id, BITMAP *pic, const frame_colours *colours)
{
   int i = 0;

   while (i < shown_count && shown[i].id != id)
      i++;
   if (i == shown_count && shown_count < PRESENT_OUTPUTS_MAX)
      shown_count++;
   if (i < shown_count) {
      shown[i].id = id;
      shown[i].pic = pic;
   }
   output_show(id, pic, colours->xrgb);
}

static void wl_palette(const frame_colours *colours)
{
   for (int i = 0; i < shown_count; i++)
      output_show(shown[i].id, shown[i].pic, colours->xrgb);
}

static void wl_close(void)
{
   shown_count = 0;
   outputs_close();
}


extern const presenter wayland_presenter;
const presenter wayland_presenter = {
   "wayland", wayland_display_live, wl_open, wl_outputs, wl_monitors,
   wl_events, wl_show, wl_palette, wl_close,
};
