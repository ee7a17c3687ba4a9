/* The modal dialog's window: a windowed graphics mode of the dialog's size,
 * titled with its caption and owned by the parent X window, running the
 * controls through Allegro's GUI until the dialog procedure ends it.
 */
#include "platform/signals.h"
#include "platform/winapi.h"
#include "platform/x11/dialog/controls.h"
#include "platform/x11/dialog/layout.h"
#include "platform/x11/dialog/manager.h"

#include "platform/x11/dialog/x11.h"

#include <allegro.h>

#include <string.h>

/* Last drawn state of each control, to redraw only what changed. */
struct shown_state {
   int checked;
   HBITMAP image;
   int cursel;
   int item_count;
};

/* Passes of the dialog loop (5 ms each) between checks that the window
 * still exists. */
#define WINDOW_CHECK_PASSES 40

static DIALOG objects[DL_MAX_CONTROLS + 2];
static shown_state shown[DL_MAX_CONTROLS];

/* deliver_click:
 *  A press the GUI did not see (released before it looked): gives the
 *  control under (x, y) the focus when it takes it, and the click.
 */
static void deliver_click(DIALOG_PLAYER *player, int x, int y)
{
   int hit = -1;
   for (int i = 1; objects[i].proc; i++)
      if (x >= objects[i].x && x < objects[i].x + objects[i].w &&
          y >= objects[i].y && y < objects[i].y + objects[i].h)
         hit = i;
   if (hit < 0)
      return;
   offer_focus(objects, hit, &player->focus_obj, FALSE);
   x11_ctl_click_object(&objects[hit]);
}

static void on_close_button(void)
{
   x11_ctl_close_requested = 1;
}

/* open_window:
 *  A window of w x h in the desktop's colour depth. Zero on success.
 */
static int open_window(int w, int h)
{
   static const int depths[] = { 0, 32, 24, 16, 15 };
   int desktop;

   if (!system_driver)      /* the library could not start: no display */
      return -1;
   desktop = desktop_color_depth();

   for (int i = 0; i < (int)(sizeof(depths) / sizeof(depths[0])); i++) {
      int d = depths[i] ? depths[i] : desktop;
      if (d <= 8)
         continue;
      set_color_depth(d);
      if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) == 0)
         return 0;
   }
   return -1;
}

/* build_objects:
 *  The Allegro dialog for the running dialog's controls: the frame first,
 *  then one object per control the manager draws, at its laid-out place.
 */
static void build_objects(const dl_layout *layout)
{
   int n = 0;
   memset(objects, 0, sizeof(objects));
   objects[n].proc = x11_ctl_frame_proc;
   objects[n].w = layout->w;
   objects[n].h = layout->h;
   n++;
   for (int i = 0; i < x11_dm_control_count() && i < DL_MAX_CONTROLS; i++) {
      dm_control *c = x11_dm_control_at(i);
      int (*proc)(int, DIALOG *, int) = x11_ctl_proc_for(c->kind);
      if (!proc)
         continue;
      objects[n].proc = proc;
      objects[n].x = layout->rect[i].x;
      objects[n].y = layout->rect[i].y;
      objects[n].w = layout->rect[i].w;
      objects[n].h = layout->rect[i].h;
      objects[n].dp = c;
      n++;
   }
   objects[n].proc = NULL;
}

/* mark_changed:
 *  Flags for redrawing every control whose state changed since last drawn.
 */
static void mark_changed(void)
{
   for (DIALOG *o = objects + 1; o->proc; o++) {
      dm_control *c = (dm_control *)o->dp;
      shown_state *s = &shown[c - x11_dm_control_at(0)];
      if (s->checked != c->checked || s->image != c->image || s->cursel != c->cursel ||
          s->item_count != c->item_count) {
         s->checked = c->checked;
         s->image = c->image;
         s->cursel = c->cursel;
         s->item_count = c->item_count;
         o->flags |= D_DIRTY;
      }
   }
}

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
   const dlg_template *tmpl;
   dl_layout layout;
   INT_PTR result = -1;

   if (!IS_INTRESOURCE(name) || !proc)
      return -1;
   tmpl = x11_find_dialog_resource((int)(uintptr_t)name);
   if (!tmpl)
      return -1;

   x11_dl_layout_dialog(tmpl, font, &layout);
   if (open_window(layout.w, layout.h) != 0)
      return -1;

   set_window_title(tmpl->caption);
   x11_set_transient(parent);
   install_timer();
   install_keyboard();
   install_mouse();
   enable_hardware_cursor();
   select_mouse_cursor(MOUSE_CURSOR_ARROW);
   show_mouse(screen);
   while (x11_ctl_take_click(NULL, NULL))
      ;
   mouse_callback = x11_ctl_note_mouse;
   x11_ctl_close_requested = 0;
   set_close_button_callback(on_close_button);
   x11_ctl_set_colours();

   x11_dm_open(tmpl, (HWND)x11_library_window(), proc, param);
   build_objects(&layout);
   memset(shown, 0, sizeof(shown));
   mark_changed();
   x11_ctl_set_dialog(objects);

   DIALOG_PLAYER *player = init_dialog(objects, -1);
   int window_gone = 0;
   for (int pass = 0; !x11_dm_ended(&result); pass++) {
      /* another client may destroy the window: that is a cancel */
      if (pass % WINDOW_CHECK_PASSES == 0 && x11_library_window_gone()) {
         window_gone = -1;
         x11_dm_escape();
         if (!x11_dm_ended(NULL))
            EndDialog((HWND)x11_library_window(), IDCANCEL);
         continue;
      }
      if (x11_ctl_close_requested || quit_requested()) {
         x11_ctl_close_requested = 0;
         x11_dm_escape();
         continue;
      }
      int cx, cy;
      while (!mouse_b && !x11_dm_ended(NULL) && x11_ctl_take_click(&cx, &cy))
         deliver_click(player, cx, cy);
      if (!update_dialog(player)) {
         /* Allegro's own closing keys are not ours: keep the dialog up. */
         shutdown_dialog(player);
         player = init_dialog(objects, -1);
      }
      mark_changed();
      rest(5);
   }
   shutdown_dialog(player);

   x11_ctl_set_dialog(NULL);
   x11_dm_close();
   set_close_button_callback(NULL);
   mouse_callback = NULL;
   show_mouse(NULL);
   if (window_gone)
      x11_ignore_errors();
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   return result;
}
