/* Full-screen mode on a Wayland compositor: the single-instance lock, one
 * scene per output at the output's size under one palette, every output
 * stepped together at the X11 mode's pace, until input, a quit signal or
 * the compositor's end.
 */
#include "app/host.h"
#include "app/modes.h"
#include "app/monitors.h"
#include "app/saver.h"
#include "platform/winapi.h"
#include "scene/cancel.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <chrono>
#include <errno.h>
#include <stdlib.h>

/* One output's picture: the waiting text until its scene is built. */
struct output_scene {
   int id;
   RECT place;
   BITMAP *pic;
   int built;
};

static output_scene scenes[OUTPUTS_MAX];
static int scene_count;

static long long now_ms(void)
{
   using namespace std::chrono;
   return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/* wayland_should_end:
 *  The stop check while a scene is built: -1 once a quit signal came, the
 *  compositor went or closed us, or (unless F12 is held, so that the
 *  picture can be finished and saved) input came.
 */
static int wayland_should_end(void)
{
   if (quit_requested())
      return -1;
   int bits = outputs_events(0);
   if (bits & (OUTPUTS_GONE | OUTPUTS_CLOSED))
      return -1;
   if (outputs_f12_held())
      return 0;
   return (bits & OUTPUTS_INPUT) ? -1 : 0;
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
 *  The waiting text, white on black, centred as the X11 mode centres it,
 *  in s's picture on its output.
 */
static void show_waiting(output_scene *s)
{
   BITMAP *pic = s->pic;

   clear_bitmap(pic);
   textprintf_centre_ex(pic, font, pic->w / 2, pic->h / 2, bestfit_color(default_palette, 63, 63, 63),
                        -1, "Generating image, please wait...");
   output_show(s->id, pic, default_palette);
}

/* sync_scenes:
 *  Follows the outputs: a scene for each new one (and for one whose size
 *  changed), none for those gone. New outputs show the waiting text while
 *  their scenes are built, each shown once built. 0 when every output has
 *  its scene; -1 when the stop check ended a build.
 */
static int sync_scenes(void)
{
   int ids[OUTPUTS_MAX];
   RECT places[OUTPUTS_MAX];
   int n = outputs_list(ids, places, OUTPUTS_MAX);

   for (int i = scene_count - 1; i >= 0; i--) {
      int keep = 0;
      for (int k = 0; k < n; k++)
         if (ids[k] == scenes[i].id &&
             places[k].right - places[k].left == scenes[i].pic->w &&
             places[k].bottom - places[k].top == scenes[i].pic->h) {
            scenes[i].place = places[k];
            keep = 1;
         }
      if (!keep)
         drop_scene(i);
   }

   for (int k = 0; k < n && scene_count < OUTPUTS_MAX; k++) {
      int known = 0;
      for (int i = 0; i < scene_count; i++)
         known |= scenes[i].id == ids[k];
      if (known)
         continue;
      BITMAP *pic = create_bitmap_ex(8, places[k].right - places[k].left,
                                     places[k].bottom - places[k].top);
      if (!pic)
         continue;
      output_scene *s = &scenes[scene_count++];
      s->id = ids[k];
      s->place = places[k];
      s->pic = pic;
      s->built = 0;
      show_waiting(s);
   }

   for (int i = 0; i < scene_count; i++) {
      output_scene *s = &scenes[i];
      if (s->built)
         continue;
      clear_bitmap(s->pic);
      if (build_region_scene(s->pic) != 0)
         return -1;
      s->built = 1;
      output_show(s->id, s->pic, p);
   }
   return 0;
}

/* show_all:
 *  Every output's scene through p; an output not ready for a picture
 *  skips this step.
 */
static void show_all(void)
{
   for (int i = 0; i < scene_count; i++)
      if (scenes[i].built)
         output_show(scenes[i].id, scenes[i].pic, p);
}

/* save_picture:
 *  The F12 screenshot: the scenes placed as their outputs are in the
 *  layout (one output: its scene alone), black between them.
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
   BITMAP *all = create_bitmap_ex(8, box.right - box.left, box.bottom - box.top);
   if (!all)
      return;
   clear_bitmap(all);
   for (int i = 0; i < scene_count; i++)
      blit(scenes[i].pic, all, 0, 0, scenes[i].place.left - box.left,
           scenes[i].place.top - box.top, scenes[i].pic->w, scenes[i].pic->h);
   screenshot(all);
   destroy_bitmap(all);
}

int do_saver_wayland(void)
{
   HANDLE mutex = CreateMutexA(NULL, TRUE, SAVER_TITLE);

   if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS)
      return -1;

   /* The library only makes pictures here: no display driver at all. Its
    * start installs signal handlers of its own: ours go back once it is up,
    * before the compositor is asked anything, so that a quit signal ends
    * a start that waits for it (with 0). */
   hold_quit_signals();
   int installed = install_allegro(SYSTEM_NONE, &errno, atexit);
   install_quit_signals();
   if (installed != 0 || outputs_open() != 0) {
      ReleaseMutex(mutex);
      return installed == 0 && quit_requested() ? 0 : 1;
   }
   set_color_depth(8);

   seed_from_clock();
   read_config();
   build_palette();
   ss_set_cancel(wayland_should_end);

   const double step_ms = 1000.0 / HOST_STEPS_PER_SECOND;
   long long start = now_ms();
   long long steps = 0;
   int result = 0, complete = 1, wait = 0;

   for (;;) {
      int bits = outputs_events(wait);
      if (bits & OUTPUTS_GONE) {
         result = 1;
         break;
      }
      if ((bits & (OUTPUTS_INPUT | OUTPUTS_CLOSED)) || quit_requested())
         break;
      if (sync_scenes() != 0) {
         complete = 0;
         if (outputs_events(0) & OUTPUTS_GONE)
            result = 1;
         break;
      }

      long long due = start + (long long)((steps + 1) * step_ms);
      long long t = now_ms();
      if (t >= due) {
         ss_update(FALSE);
         show_all();
         steps++;
         if (t - due > 1000) {   /* long stalled (suspended): no catching up */
            start = t;
            steps = 0;
         }
         due = start + (long long)((steps + 1) * step_ms);
      }
      wait = (int)(due > t ? due - t : 0);
   }
   ss_set_cancel(NULL);

   int shot = result == 0 && complete && scene_count > 0 && !quit_requested() &&
              outputs_f12_held();
   outputs_close();
   if (shot)
      save_picture();

   while (scene_count > 0)
      drop_scene(scene_count - 1);
   ReleaseMutex(mutex);
   return result;
}
