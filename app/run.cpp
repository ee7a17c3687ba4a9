/* The loop of the displaying modes: one scene per output, built once and
 * shown through one palette that cycles at speed percent of
 * STEPS_PER_SECOND, by the steady clock from the run's start or, for
 * processes that must agree, by the wall clock. Frames come on an even
 * grid of FRAMES_PER_SECOND; each shows the step due at its moment and,
 * with smooth, that step blended the way into the next that the moment
 * gives, at the display's precision (p itself only ever holds whole
 * steps). A frame is made once, as one table of display colours, and is
 * not drawn when its colours equal those shown last.
 */
#include "app/clock_phase.h"
#include "app/monitors.h"
#include "app/run.h"
#include "app/screenshot.h"
#include "platform/convert.h"
#include "platform/signals.h"
#include "scene/cancel.h"
#include "scene/scene.h"

#include <chrono>
#include <stdio.h>
#include <string.h>

#define HIDDEN_WAIT_MS 60000   /* longest sleep while unseen; any event ends it */
#define STALL_MS       1000    /* a step this late (a suspended machine): no catching up */
#define FRAMES_PER_SECOND 60   /* the most frames a second, on an even grid */
#define HALF_FRAME_MS (1000 / FRAMES_PER_SECOND / 2)   /* the least gap between two frames */
#define STOP_CHECK_MS  10      /* a build asks the display for events at most this often */

/* One output's picture. */
struct output_scene {
   int id;
   RECT place;
   BITMAP *pic;
   int built;
};

static const presenter *pr;
static const run_policy *policy;
static output_scene scenes[PRESENT_OUTPUTS_MAX];
static int scene_count;
static int pending;        /* events seen by the stop check, for the loop */
static const output_scene *building;   /* the scene being built, for the stop check */
static PALETTE gradient;   /* the palette as built: phase 0 */
static frame_colours waiting;   /* black, index 255 white: the waiting text's */
static frame_colours frame;     /* the colours of the frame being made */
static frame_colours shown;     /* the colours shown last */
static int held_phase;     /* the phase p holds by set_phase, -1: none */
static long long checked_ms;   /* when the stop check last asked the display */
static long long (*set_clock)(void);   /* run_set_clock's, NULL: the machine's clocks */

/* steady_ms, wall_ms:
 *  The steady clock and the wall clock, in ms; both read run_set_clock's
 *  clock while one is set.
 */
static long long steady_ms(void)
{
   if (set_clock)
      return set_clock();
   using namespace std::chrono;
   return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static long long wall_ms(void)
{
   if (set_clock)
      return set_clock();
   using namespace std::chrono;
   return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void run_set_clock(long long (*now_ms)(void))
{
   set_clock = now_ms;
}

/* outdated:
 *  Whether the scene being built no longer fits: its output is gone or
 *  has another size now. Outputs added, or others changed, leave it be.
 */
static bool outdated(void)
{
   int ids[PRESENT_OUTPUTS_MAX];
   RECT places[PRESENT_OUTPUTS_MAX];
   int n = pr->outputs(ids, places, PRESENT_OUTPUTS_MAX);

   for (int k = 0; k < n; k++)
      if (ids[k] == building->id)
         return places[k].right - places[k].left != building->pic->w ||
                places[k].bottom - places[k].top != building->pic->h;
   return true;
}

/* run_stop_check:
 *  The stop check while a scene is built: -1 once a quit signal came, the
 *  display went or asked us to end, the output being built went or changed
 *  size (outside the full-screen mode), or input came in a run that ends
 *  on it (unless F12 is held, so that the picture is finished and can be
 *  saved). A quit signal is seen at once, the rest within STOP_CHECK_MS.
 */
static int run_stop_check(void)
{
   if (quit_requested())
      return -1;
   /* the builders ask per shape: the display is asked every STOP_CHECK_MS */
   long long now = steady_ms();
   if (now - checked_ms < STOP_CHECK_MS && now >= checked_ms)
      return 0;
   checked_ms = now;
   int bits = pr->events(0);
   pending |= bits & ~(PRESENT_HIDDEN | PRESENT_DARK);   /* states: the loop asks afresh */
   if (bits & (PRESENT_GONE | PRESENT_CLOSED))
      return -1;
   if (policy->target != PRESENT_FULL_SCREEN && (bits & PRESENT_CHANGED) && outdated())
      return -1;
   if (!policy->ends_on_input || (bits & PRESENT_F12))
      return 0;
   return (bits & PRESENT_INPUT) ? -1 : 0;
}

/* gone_result:
 *  The run's result when bits say the target went: 1 when the connection to
 *  the display broke, else what the policy says for its window going.
 */
static int gone_result(int bits)
{
   return (bits & PRESENT_LOST) ? 1 : policy->gone_result;
}

/* drop_scene:
 *  Forgets scene i (its picture freed), keeping the others in order.
 */
static void drop_scene(int i)
{
   destroy_bitmap(scenes[i].pic);
   for (int j = i + 1; j < scene_count; j++)
      scenes[j - 1] = scenes[j];
   scene_count--;
}

/* show_waiting:
 *  "Generating image, please wait..." in white on black, centred on each
 *  monitor that s's output spans (on the output itself when it is one).
 */
static void show_waiting(output_scene *s)
{
   static const char text[] = "Generating image, please wait...";
   RECT mon[MONITORS_ASKED];
   int n = pr->monitors(s->id, mon, MONITORS_ASKED);

   clear_bitmap(s->pic);
   if (n <= 0) {
      n = 1;
      mon[0].left = mon[0].top = 0;
      mon[0].right = s->pic->w;
      mon[0].bottom = s->pic->h;
   }
   for (int i = 0; i < n; i++)
      textprintf_centre_ex(s->pic, font, (int)(mon[i].left + mon[i].right) / 2,
                           (int)(mon[i].top + mon[i].bottom) / 2, 255, -1, text);
   pr->show(s->id, s->pic, &waiting);
}

/* build_scene:
 *  s's scene at its output's size, one per monitor it spans; the palette
 *  stays as it was. 0 when built, -1 when the stop check ended it. Each
 *  build starts with the stop check's answer cleared: a build stopped
 *  leaves no stop behind for the next.
 */
static int build_scene(output_scene *s)
{
   RECT mon[MONITORS_ASKED];
   int n = pr->monitors(s->id, mon, MONITORS_ASKED);

   clear_bitmap(s->pic);
   building = s;
   ss_set_cancel(run_stop_check);
   int r = build_output_scene(s->pic, mon, n);
   ss_set_cancel(NULL);
   return r;
}

/* set_phase:
 *  p becomes the gradient as built, turned by phase cycling steps; nothing
 *  is done when it holds that phase already.
 */
static void set_phase(int phase)
{
   if (phase == held_phase)
      return;
   memcpy(p, gradient, sizeof(PALETTE));
   for (int i = 0; i < phase; i++)
      ss_rotate();
   held_phase = phase;
}

/* make_colours:
 *  The frame's colours into out: p's, or with smooth p blended frac
 *  (0..BLEND_ONE - 1) of the way to its next step, at 8 bits a channel;
 *  the 6-bit palette beside them is blended on its own scale.
 */
static void make_colours(int frac, frame_colours *out)
{
   if (!smooth || frac <= 0) {
      palette_to_xrgb(p, out->xrgb);
      clamp_palette(p, out->pal);
      return;
   }
   PALETTE next;
   next_step(p, next);
   palette_blend_xrgb(p, next, frac, BLEND_ONE, out->xrgb);
   blend_step(p, frac, out->pal);
}

/* sync_scenes:
 *  Follows the outputs: a scene for each new one and for one whose size
 *  changed, none for those gone. While a scene is built the others keep
 *  theirs; with the policy's waiting text, new outputs show it first. 0
 *  when every output has its scene, 2 when that took a build; -1 when the
 *  stop check ended a build; 1 when a picture cannot be made.
 */
static int sync_scenes(void)
{
   int ids[PRESENT_OUTPUTS_MAX];
   RECT places[PRESENT_OUTPUTS_MAX];
   int n = pr->outputs(ids, places, PRESENT_OUTPUTS_MAX);

   for (int i = scene_count - 1; i >= 0; i--) {
      int keep = 0;
      for (int k = 0; k < n; k++)
         if (ids[k] == scenes[i].id && places[k].right - places[k].left == scenes[i].pic->w &&
             places[k].bottom - places[k].top == scenes[i].pic->h) {
            scenes[i].place = places[k];
            keep = 1;
         }
      if (!keep)
         drop_scene(i);
   }

   for (int k = 0; k < n && scene_count < PRESENT_OUTPUTS_MAX; k++) {
      int known = 0;
      for (int i = 0; i < scene_count; i++)
         known |= scenes[i].id == ids[k];
      if (known)
         continue;
      BITMAP *pic = create_bitmap_ex(8, (int)(places[k].right - places[k].left),
                                     (int)(places[k].bottom - places[k].top));
      if (!pic) {
         fprintf(stderr, "lumidaisy: no memory for a %ldx%ld picture\n",
                 places[k].right - places[k].left, places[k].bottom - places[k].top);
         return 1;
      }
      output_scene *s = &scenes[scene_count++];
      s->id = ids[k];
      s->place = places[k];
      s->pic = pic;
      s->built = 0;
      if (policy->waiting_text)
         show_waiting(s);
   }

   int built = 0;
   for (int i = 0; i < scene_count; i++) {
      output_scene *s = &scenes[i];
      if (s->built)
         continue;
      if (build_scene(s) != 0)
         return -1;
      s->built = 1;
      built = 1;
      /* a scene that follows the clock starts at the clock's phase */
      if (policy->clock_phase)
         set_phase(host_phase(wall_ms(), speed));
      make_colours(0, &frame);
      pr->show(s->id, s->pic, &frame);
   }
   return built ? 2 : 0;
}

/* show_all:
 *  Every output's scene, whole, through colours.
 */
static void show_all(const frame_colours *colours)
{
   for (int i = 0; i < scene_count; i++)
      if (scenes[i].built)
         pr->show(scenes[i].id, scenes[i].pic, colours);
}

/* whole_steps:
 *  The whole steps in ms (0 or more) milliseconds at the speed, exactly.
 */
static long long whole_steps(long long ms)
{
   long long rate = pace_steps(speed);
   return ms / PACE_PERIOD_MS * rate + (ms % PACE_PERIOD_MS) * rate / PACE_PERIOD_MS;
}

/* frame_at:
 *  The first moment of the frame grid (FRAMES_PER_SECOND frames a second,
 *  16 or 17 ms apart) at or after ms (0 or more).
 */
static long long frame_at(long long ms)
{
   long long k = ms * FRAMES_PER_SECOND / 1000;
   for (;; k++) {
      long long at = (k * 1000 + FRAMES_PER_SECOND - 1) / FRAMES_PER_SECOND;
      if (at >= ms)
         return at;
   }
}

/* save_picture:
 *  The F12 screenshot: the scenes placed as their outputs are in the
 *  layout (one output: its scene alone), index 0 between them.
 */
static void save_picture(void)
{
   if (scene_count == 1) {
      screenshot(scenes[0].pic);
      return;
   }
   RECT box = scenes[0].place;
   for (int i = 1; i < scene_count; i++) {
      const RECT *r = &scenes[i].place;
      if (r->left < box.left) box.left = r->left;
      if (r->top < box.top) box.top = r->top;
      if (r->right > box.right) box.right = r->right;
      if (r->bottom > box.bottom) box.bottom = r->bottom;
   }
   BITMAP *all = create_bitmap_ex(8, (int)(box.right - box.left), (int)(box.bottom - box.top));
   if (!all)
      return;
   clear_bitmap(all);
   for (int i = 0; i < scene_count; i++)
      blit(scenes[i].pic, all, 0, 0, (int)(scenes[i].place.left - box.left),
           (int)(scenes[i].place.top - box.top), scenes[i].pic->w, scenes[i].pic->h);
   screenshot(all);
   destroy_bitmap(all);
}


int run_scenes(const presenter *chosen, const run_policy *pol)
{
   char why[256] = "";

   pr = chosen;
   policy = pol;
   scene_count = 0;
   pending = 0;
   held_phase = -1;
   present_target where = { pol->target, pol->window, pol->width, pol->height, SAVER_TITLE };
   if (pr->open(&where, why, (int)sizeof(why)) != 0) {
      if (why[0])
         fprintf(stderr, "lumidaisy: %s\n", why);
      pr->close();
      /* a quit signal that ended the wait for the display is a normal end */
      return quit_requested() ? 0 : 1;
   }

   PALETTE text;
   for (int i = 0; i < PAL_SIZE; i++) {
      text[i].r = text[i].g = text[i].b = (i == 255) ? 63 : 0;
      text[i].filler = 0;
   }
   palette_to_xrgb(text, waiting.xrgb);
   clamp_palette(text, waiting.pal);
   build_palette();
   memcpy(gradient, p, sizeof(PALETTE));

   /* Times are ms of the wall clock in a run that follows it, else of the
    * steady clock from start; steps whole steps of that clock, and p in
    * the other runs holds step `steps`. */
   long long start = steady_ms(), steps = 0, next_frame = 0;
   int result = 0, complete = 1, wait = 0, seen = 0, bits = 0;

   for (;;) {
      bits = pr->events(wait) | pending;
      pending = 0;
      if (quit_requested())
         break;
      if (bits & PRESENT_GONE) {
         result = gone_result(bits);
         break;
      }
      if ((bits & PRESENT_CLOSED) || (pol->ends_on_input && (bits & PRESENT_INPUT)))
         break;

      int synced = sync_scenes();
      if (synced == 2) {
         /* what came during the build is looked at before the next step,
          * and the steps count from the picture's showing */
         start = steady_ms();
         steps = 0;
         next_frame = 0;
         wait = 0;
         continue;
      }
      if (synced == 1) {
         result = 1;
         complete = 0;
         break;
      }
      if (synced < 0) {
         if (pol->target == PRESENT_FULL_SCREEN) {
            complete = 0;
            bits = pr->events(0) | pending;
            if (bits & PRESENT_GONE)
               result = gone_result(bits);
            break;
         }
         wait = 0;   /* the loop sees what stopped it */
         continue;
      }

      /* unseen, or every output dark: no step, no picture; the run goes
       * on where it stopped (the clock's phase for a host mode) */
      if (bits & (PRESENT_HIDDEN | PRESENT_DARK)) {
         seen = 0;
         wait = HIDDEN_WAIT_MS;
         continue;
      }

      /* a frame on the grid, or at once for a part that needs the picture
       * again */
      long long t = pol->clock_phase ? wall_ms() : steady_ms() - start;
      if (t < next_frame && !(bits & PRESENT_EXPOSED)) {
         wait = (int)(next_frame - t);
         continue;
      }
      long long due = whole_steps(t);
      if (pol->clock_phase) {
         set_phase((int)(due % 256));
      }
      else if (due > steps) {
         if (t > STALL_MS && whole_steps(t - STALL_MS) > steps) {
            /* far behind (a suspended machine): one step, and the clock
             * starts again */
            ss_rotate();
            start += t;
            t = due = 0;
         }
         else {
            for (long long k = (due - steps) % 256; k > 0; k--)
               ss_rotate();
         }
         steps = due;
      }
      make_colours(smooth ? host_fraction(t, speed) : 0, &frame);
      if (!seen || (bits & PRESENT_EXPOSED))
         show_all(&frame);
      else if (!frame_colours_same(&frame, &shown))
         pr->palette(&frame);
      shown = frame;
      seen = 1;
      /* with smooth every frame of the grid, else the first at the next
       * step; a frame drawn late passes the slot that would follow it
       * closely */
      long long after = smooth ? 1 : host_next_step_ms(t, speed);
      next_frame = frame_at(t + (after > HALF_FRAME_MS ? after : HALF_FRAME_MS));
      /* the wait from now: drawing took its time */
      long long now = pol->clock_phase ? wall_ms() : steady_ms() - start;
      wait = next_frame > now ? (int)(next_frame - now) : 0;
   }

   /* a scene cut short is no picture, and a run told to end by a signal
    * shows no message: nothing to save */
   int save = pol->screenshot && result == 0 && complete && scene_count > 0 &&
              !quit_requested() && (bits & PRESENT_F12);
   pr->close();
   if (save)
      save_picture();

   while (scene_count > 0)
      drop_scene(scene_count - 1);
   return result;
}

const presenter *pick_presenter(const char *name)
{
   for (int i = 0; presenters[i]; i++) {
      if (name ? strcmp(presenters[i]->name, name) == 0 : presenters[i]->available() != 0)
         return presenters[i];
   }
   if (name)
      fprintf(stderr, "lumidaisy: this build has no %s display support\n", name);
   else
      fprintf(stderr, "lumidaisy: no display to show the saver on\n");
   return NULL;
}
