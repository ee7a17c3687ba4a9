/* The loop of the displaying modes: one scene per output, built once and
 * shown through one palette that cycles at speed percent of
 * STEPS_PER_SECOND, by the steady clock from the run's start or, for
 * processes that must agree, by the wall clock. With smooth, the colours
 * shown between two steps are blended from one to the next, at about
 * FRAMES_PER_SECOND; p itself only ever holds whole steps.
 */
#include "app/host.h"
#include "app/monitors.h"
#include "app/run.h"
#include "app/saver.h"
#include "platform/signals.h"
#include "scene/cancel.h"
#include "scene/scene.h"

#include <chrono>
#include <stdio.h>
#include <string.h>

#define HIDDEN_WAIT_MS 60000   /* longest sleep while unseen; any event ends it */
#define STALL_MS       1000    /* a step this late (a suspended machine): no catching up */
#define FRAMES_PER_SECOND 60   /* the pace of the blended frames */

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
static PALETTE gradient;   /* the palette as built: phase 0 */
static PALETTE waiting;    /* black, index 255 white: the waiting text's */
static PALETTE blended;    /* with smooth: the colours shown between steps */
static int blended_frac;   /* how far blended is into its step, -1: not made */

static long long steady_ms(void)
{
   using namespace std::chrono;
   return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static long long wall_ms(void)
{
   using namespace std::chrono;
   return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/* run_stop_check:
 *  The stop check while a scene is built: -1 once a quit signal came, the
 *  display went or asked us to end, the window changed size (when it is
 *  the only output), or input came in a run that ends on it (unless F12 is
 *  held, so that the picture is finished and can be saved).
 */
static int run_stop_check(void)
{
   if (quit_requested())
      return -1;
   int bits = pr->events(0);
   pending |= bits & ~PRESENT_HIDDEN;   /* a state: the loop asks for it afresh */
   if (bits & (PRESENT_GONE | PRESENT_CLOSED))
      return -1;
   if (policy->target != PRESENT_FULL_SCREEN && (bits & PRESENT_CHANGED))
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
   pr->show(s->id, s->pic, waiting);
}

/* build_scene:
 *  s's scene at its output's size, one per monitor it spans; the palette
 *  stays as it was. 0 when built, -1 when the stop check ended it.
 */
static int build_scene(output_scene *s)
{
   RECT mon[MONITORS_ASKED];
   int n = pr->monitors(s->id, mon, MONITORS_ASKED);

   clear_bitmap(s->pic);
   return build_output_scene(s->pic, mon, n);
}

/* set_phase:
 *  p becomes the gradient as built, turned by phase cycling steps.
 */
static void set_phase(int phase)
{
   memcpy(p, gradient, sizeof(PALETTE));
   for (int i = 0; i < phase; i++)
      ss_rotate();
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
      pr->show(s->id, s->pic, p);
   }
   return built ? 2 : 0;
}

/* show_all:
 *  Every output's scene, whole, through pal.
 */
static void show_all(const RGB *pal)
{
   for (int i = 0; i < scene_count; i++)
      if (scenes[i].built)
         pr->show(scenes[i].id, scenes[i].pic, pal);
}

/* shown_palette:
 *  The palette to show frac (0..BLEND_ONE - 1) of the way into p's step:
 *  p itself without smooth; with it, blended, made anew when frac or the
 *  step (stepped non-zero) changed. *changed says whether it differs from
 *  the last one given.
 */
static const RGB *shown_palette(int frac, int stepped, int *changed)
{
   if (!smooth) {
      *changed = stepped;
      return p;
   }
   *changed = stepped || frac != blended_frac;
   if (*changed) {
      blend_step(p, frac, blended);
      blended_frac = frac;
   }
   return blended;
}

/* frame_wait:
 *  wait (ms), cut with smooth to the next blended frame's moment after t
 *  on a grid of FRAMES_PER_SECOND (at least 1 ms away).
 */
static int frame_wait(long long t, int wait)
{
   if (!smooth)
      return wait;
   long long next = (t * FRAMES_PER_SECOND / 1000 + 1) * 1000 / FRAMES_PER_SECOND;
   int frame = (next - t < 1) ? 1 : (int)(next - t);
   return frame < wait ? frame : wait;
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
   blended_frac = -1;
   if (pr->open(pol->target, pol->window, SAVER_TITLE, why, (int)sizeof(why)) != 0) {
      if (why[0])
         fprintf(stderr, "lumidaisy: %s\n", why);
      pr->close();
      /* a quit signal that ended the wait for the display is a normal end */
      return quit_requested() ? 0 : 1;
   }

   for (int i = 0; i < PAL_SIZE; i++) {
      waiting[i].r = waiting[i].g = waiting[i].b = (i == 255) ? 63 : 0;
      waiting[i].filler = 0;
   }
   build_palette();
   memcpy(gradient, p, sizeof(PALETTE));

   /* at speed 100 exactly today's 1000.0 / STEPS_PER_SECOND */
   const double step_ms = (double)PACE_PERIOD_MS / (double)pace_steps(speed);
   long long start = steady_ms(), steps = 0;
   int result = 0, complete = 1, wait = 0, shown = -1, bits = 0;

   ss_set_cancel(run_stop_check);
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
         wait = 0;
         blended_frac = -1;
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

      if (bits & PRESENT_HIDDEN) {
         shown = -1;
         wait = HIDDEN_WAIT_MS;
         continue;
      }

      if (pol->clock_phase) {
         long long now = wall_ms();
         int phase = host_phase(now, speed), changed;
         if (phase != shown)
            set_phase(phase);
         const RGB *pal = shown_palette(host_fraction(now, speed), phase != shown, &changed);
         if (shown < 0 || (bits & PRESENT_EXPOSED))
            show_all(pal);
         else if (changed)
            pr->palette(pal);
         shown = phase;
         wait = frame_wait(now, host_next_step_ms(now, speed));
         continue;
      }

      if (shown < 0 || (bits & PRESENT_EXPOSED))
         show_all((smooth && blended_frac >= 0) ? blended : p);
      shown = 0;
      long long due = start + (long long)((steps + 1) * step_ms);
      long long t = steady_ms();
      int stepped = 0, changed;
      if (t >= due) {
         ss_update(FALSE);
         stepped = 1;
         steps++;
         if (t - due > STALL_MS) {
            start = t;
            steps = 0;
         }
         due = start + (long long)((steps + 1) * step_ms);
      }
      long long from = start + (long long)(steps * step_ms);
      int frac = (t > from && due > from) ? (int)((t - from) * BLEND_ONE / (due - from)) : 0;
      const RGB *pal = shown_palette(frac < BLEND_ONE ? frac : BLEND_ONE - 1, stepped, &changed);
      if (changed)
         pr->palette(pal);
      wait = frame_wait(t, (int)(due > t ? due - t : 0));
   }
   ss_set_cancel(NULL);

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
