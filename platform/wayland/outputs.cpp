/* The outputs and the surface that covers each: a layer-shell overlay
 * where the compositor offers one, else a fullscreen toplevel; or, for a
 * background, a layer-shell surface beneath every window. Each output's
 * pictures go to the compositor at the pace its frame callbacks set.
 */
#include "platform/wayland/outputs.h"
#include "platform/convert.h"
#include "platform/wayland/wl.h"

#include "xdg-output.h"
#include "xdg-shell.h"
#ifdef LUMIDAISY_LAYER_SHELL
/* the generated header names a parameter "namespace", a C++ keyword */
#define namespace layer_namespace
#include "wlr-layer-shell.h"
#undef namespace
#endif

#include <errno.h>
#include <stdio.h>
#include <string.h>

#define SAVER_TITLE "Lumidaisy Screen Saver"

struct output {
   int used;
   int id;                        /* the output's global name */
   struct wl_output *wo;
   struct zxdg_output_v1 *xo;     /* its logical place, where offered */
   char name[64];                 /* the compositor's name for it, where told */
   int x, y;                      /* place in the layout, logical */
   int mode_w, mode_h;            /* current mode, 0 until told */
   int scale;                     /* its integer scale, 1 until told */
   struct wl_surface *surface;
   struct zwlr_layer_surface_v1 *layer;
   struct xdg_surface *xdg;
   struct xdg_toplevel *toplevel;
   int pending_w, pending_h;      /* a toplevel's size until its surface's configure */
   int configured;
   int cfg_w, cfg_h;              /* size the compositor asked for; 0 lets us pick */
   int w, h;                      /* its buffers' size in pixels, 0 while unknown */
   int buffer_scale;              /* pixels a logical unit of the surface holds */
   int refused;                   /* no buffers of that size could be had */
   struct wl_callback *frame;     /* the compositor has not yet asked for the next picture */
   BITMAP *pic;                   /* the picture to show once it asks, NULL: none waiting */
   uint32_t colours[256];         /* and its colours (XRGB8888) */
   BITMAP *last_pic;              /* the picture last shown (NULL: none, or gone) */
   uint32_t last_colours[256];    /* and its colours */
   struct wayland_buffer_set buffers;
};

static struct output outputs[OUTPUTS_MAX];

/* surface_scale:
 *  The buffer scale o's surface takes: the output's integer scale where
 *  the compositor lets a surface take one, else 1.
 */
static int surface_scale(const struct output *o)
{
   return wayland.compositor_version >= 3 && o->scale > 1 ? o->scale : 1;
}

/* pixels:
 *  A logical length at scale in pixels; where the compositor left the
 *  size to us (logical 0), the mode's pixels cut to a multiple of scale.
 *  Lengths past INT_MAX come out as INT_MAX, which no buffer takes.
 */
static int pixels(int logical, int mode, int scale)
{
   if (logical <= 0)
      return mode > 0 ? mode - mode % scale : 0;
   long long n = (long long)logical * scale;
   return n > 0x7fffffff ? 0x7fffffff : (int)n;
}

/* refuse:
 *  One line for an output whose buffers could not be had (err from
 *  wayland_buffers_make); it is not listed until its size changes.
 */
static void refuse(struct output *o, int err)
{
   char name[80];

   if (o->name[0])
      snprintf(name, sizeof(name), "%s", o->name);
   else
      snprintf(name, sizeof(name), "#%d", o->id);
   fprintf(stderr, "lumidaisy: output %s (%dx%d) is too large to show: %s\n", name, o->w, o->h,
           err == EOVERFLOW ? "a picture of that size passes 2 GiB" : strerror(err));
   o->refused = 1;
}

/* update_size:
 *  The size of the surface's buffers, in pixels: the logical size of its
 *  configure (or, where that left it to us, the output's mode) at the
 *  output's scale. A new size makes new buffers at once, so that an output
 *  too large for them is refused (with one line) before the program makes
 *  its scene; a change tells the program.
 */
static void update_size(struct output *o)
{
   int scale = surface_scale(o);
   int w = 0, h = 0;

   if (o->configured) {
      w = pixels(o->cfg_w, o->mode_w, scale);
      h = pixels(o->cfg_h, o->mode_h, scale);
   }
   o->buffer_scale = scale;
   if (w == o->w && h == o->h)
      return;
   o->w = w;
   o->h = h;
   o->refused = 0;
   o->pic = o->last_pic = NULL;   /* pictures of the old size: the program frees them */
   wayland_buffers_free(&o->buffers);
   if (w > 0 && h > 0 && o->surface && wayland_buffers_make(&o->buffers, w, h) != 0)
      refuse(o, errno);
   wayland.bits |= OUTPUTS_CHANGED;
}

/* ---- wl_output ---- */

static void on_geometry(void *data, struct wl_output *, int32_t x, int32_t y, int32_t, int32_t,
                        int32_t, const char *, const char *, int32_t)
{
   struct output *o = (struct output *)data;
   if (!o->xo) {   /* the logical place, where known, is the one that counts */
      o->x = x;
      o->y = y;
   }
}

static void on_mode(void *data, struct wl_output *, uint32_t flags, int32_t w, int32_t h, int32_t)
{
   struct output *o = (struct output *)data;
   if (flags & WL_OUTPUT_MODE_CURRENT) {
      o->mode_w = w;
      o->mode_h = h;
   }
}

static void on_output_done(void *data, struct wl_output *)
{
   update_size((struct output *)data);
}

static void on_scale(void *data, struct wl_output *, int32_t factor)
{
   ((struct output *)data)->scale = factor > 1 ? factor : 1;
}

static void on_text(void *, struct wl_output *, const char *)
{
}

static const struct wl_output_listener output_listener = {
   on_geometry, on_mode, on_output_done, on_scale, on_text, on_text
};

/* ---- xdg_output: the place in the layout (wl_output's may be 0, 0) ---- */

static void on_logical_position(void *data, struct zxdg_output_v1 *, int32_t x, int32_t y)
{
   struct output *o = (struct output *)data;
   o->x = x;
   o->y = y;
}

static void on_logical_size(void *, struct zxdg_output_v1 *, int32_t, int32_t)
{
}

static void on_xo_done(void *, struct zxdg_output_v1 *)
{
}

static void on_xo_name(void *data, struct zxdg_output_v1 *, const char *name)
{
   struct output *o = (struct output *)data;
   snprintf(o->name, sizeof(o->name), "%s", name ? name : "");
}

static void on_xo_text(void *, struct zxdg_output_v1 *, const char *)
{
}

static const struct zxdg_output_v1_listener xdg_output_listener = {
   on_logical_position, on_logical_size, on_xo_done, on_xo_name, on_xo_text
};

/* ask_place:
 *  Asks for the output's logical place, once, when the compositor offers it.
 */
static void ask_place(struct output *o)
{
   if (o->xo || !wayland.output_manager)
      return;
   o->xo = zxdg_output_manager_v1_get_xdg_output(wayland.output_manager, o->wo);
   zxdg_output_v1_add_listener(o->xo, &xdg_output_listener, o);
}

/* ---- the surfaces' shells ---- */

/* on_frame_done:
 *  The compositor asks for the output's next picture: the one waiting, if
 *  any, goes once the events at hand are taken (wayland_outputs_commit).
 */
static void on_frame_done(void *data, struct wl_callback *cb, uint32_t)
{
   struct output *o = (struct output *)data;
   wl_callback_destroy(cb);
   if (o->frame == cb)
      o->frame = NULL;
}

static const struct wl_callback_listener frame_listener = { on_frame_done };

static void drop_surface(struct output *o);

#ifdef LUMIDAISY_LAYER_SHELL
static void on_layer_configure(void *data, struct zwlr_layer_surface_v1 *ls, uint32_t serial,
                               uint32_t w, uint32_t h)
{
   struct output *o = (struct output *)data;
   zwlr_layer_surface_v1_ack_configure(ls, serial);
   o->cfg_w = (int)w;
   o->cfg_h = (int)h;
   o->configured = 1;
   update_size(o);
}

static void on_layer_closed(void *data, struct zwlr_layer_surface_v1 *)
{
   struct output *o = (struct output *)data;
   drop_surface(o);
   wayland.bits |= OUTPUTS_CHANGED;
}

static const struct zwlr_layer_surface_v1_listener layer_listener = {
   on_layer_configure, on_layer_closed
};
#endif

static void on_xdg_configure(void *data, struct xdg_surface *xs, uint32_t serial)
{
   struct output *o = (struct output *)data;
   xdg_surface_ack_configure(xs, serial);
   o->cfg_w = o->pending_w;
   o->cfg_h = o->pending_h;
   o->configured = 1;
   update_size(o);
}

static const struct xdg_surface_listener xdg_listener = { on_xdg_configure };

static void on_toplevel_configure(void *data, struct xdg_toplevel *, int32_t w, int32_t h,
                                  struct wl_array *)
{
   struct output *o = (struct output *)data;
   o->pending_w = w;
   o->pending_h = h;
}

static void on_toplevel_close(void *, struct xdg_toplevel *)
{
   wayland.bits |= OUTPUTS_CLOSED;
}

static void on_toplevel_bounds(void *, struct xdg_toplevel *, int32_t, int32_t)
{
}

static void on_toplevel_capabilities(void *, struct xdg_toplevel *, struct wl_array *)
{
}

static const struct xdg_toplevel_listener toplevel_listener = {
   on_toplevel_configure, on_toplevel_close, on_toplevel_bounds, on_toplevel_capabilities
};

/* cover:
 *  The output's surface: a layer-shell surface anchored to all edges and
 *  pushing nothing aside, an overlay above every layer taking the
 *  keyboard, or for a background beneath every window taking nothing; or
 *  (no background) a fullscreen toplevel on that output.
 */
static void cover(struct output *o)
{
   if (o->surface || (!wayland.layer_shell && !wayland.wm_base) || !wayland.compositor ||
       (wayland.background && !wayland.layer_shell))
      return;
   o->surface = wl_compositor_create_surface(wayland.compositor);
#ifdef LUMIDAISY_LAYER_SHELL
   if (wayland.layer_shell) {
      uint32_t layer = wayland.background ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND
                                         : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
      o->layer = zwlr_layer_shell_v1_get_layer_surface(wayland.layer_shell, o->surface, o->wo,
                                                       layer, "lumidaisy");
      zwlr_layer_surface_v1_add_listener(o->layer, &layer_listener, o);
      zwlr_layer_surface_v1_set_anchor(o->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
      zwlr_layer_surface_v1_set_exclusive_zone(o->layer, -1);
      zwlr_layer_surface_v1_set_keyboard_interactivity(o->layer, wayland.background ? 0 : 1);
      zwlr_layer_surface_v1_set_size(o->layer, 0, 0);
      wl_surface_commit(o->surface);
      return;
   }
#endif
   o->xdg = xdg_wm_base_get_xdg_surface(wayland.wm_base, o->surface);
   xdg_surface_add_listener(o->xdg, &xdg_listener, o);
   o->toplevel = xdg_surface_get_toplevel(o->xdg);
   xdg_toplevel_add_listener(o->toplevel, &toplevel_listener, o);
   xdg_toplevel_set_title(o->toplevel, SAVER_TITLE);
   xdg_toplevel_set_app_id(o->toplevel, "lumidaisy");
   xdg_toplevel_set_fullscreen(o->toplevel, o->wo);
   wl_surface_commit(o->surface);
}

/* drop_surface:
 *  Destroys the output's surface, its shell role, its buffers and its
 *  pending frame; the output stays known.
 */
static void drop_surface(struct output *o)
{
   if (o->frame)
      wl_callback_destroy(o->frame);
   o->frame = NULL;
#ifdef LUMIDAISY_LAYER_SHELL
   if (o->layer)
      zwlr_layer_surface_v1_destroy(o->layer);
#endif
   o->layer = NULL;
   if (o->toplevel)
      xdg_toplevel_destroy(o->toplevel);
   o->toplevel = NULL;
   if (o->xdg)
      xdg_surface_destroy(o->xdg);
   o->xdg = NULL;
   if (o->surface)
      wl_surface_destroy(o->surface);
   o->surface = NULL;
   wayland_buffers_free(&o->buffers);
   o->pic = o->last_pic = NULL;
   o->configured = 0;
   o->w = o->h = 0;
   o->refused = 0;
}

void wayland_output_added(uint32_t name, uint32_t version)
{
   static int told;

   for (int i = 0; i < OUTPUTS_MAX; i++) {
      struct output *o = &outputs[i];
      if (o->used)
         continue;
      memset(o, 0, sizeof(*o));
      o->used = 1;
      o->id = (int)name;
      o->scale = 1;
      o->buffer_scale = 1;
      o->wo = (struct wl_output *)wl_registry_bind(wayland.registry, name, &wl_output_interface,
                                                   version < 2 ? version : 2);
      wl_output_add_listener(o->wo, &output_listener, o);
      ask_place(o);
      cover(o);
      return;
   }
   if (!told)
      fprintf(stderr, "lumidaisy: more than %d outputs: the others stay uncovered\n", OUTPUTS_MAX);
   told = 1;
}

bool wayland_output_removed(uint32_t name)
{
   for (int i = 0; i < OUTPUTS_MAX; i++) {
      struct output *o = &outputs[i];
      if (!o->used || o->id != (int)name)
         continue;
      drop_surface(o);
      if (o->xo)
         zxdg_output_v1_destroy(o->xo);
      wl_output_destroy(o->wo);
      memset(o, 0, sizeof(*o));
      wayland.bits |= OUTPUTS_CHANGED;
      return true;
   }
   return false;
}

void wayland_outputs_cover(void)
{
   for (int i = 0; i < OUTPUTS_MAX; i++)
      if (outputs[i].used) {
         ask_place(&outputs[i]);
         cover(&outputs[i]);
      }
}

void wayland_outputs_destroy(void)
{
   for (int i = 0; i < OUTPUTS_MAX; i++) {
      struct output *o = &outputs[i];
      if (!o->used)
         continue;
      drop_surface(o);
      if (o->xo)
         zxdg_output_v1_destroy(o->xo);
      wl_output_destroy(o->wo);
      memset(o, 0, sizeof(*o));
   }
}

bool wayland_owns_surface(struct wl_surface *surface)
{
   for (int i = 0; i < OUTPUTS_MAX; i++)
      if (outputs[i].used && surface && outputs[i].surface == surface)
         return true;
   return false;
}

int outputs_list(int *ids, RECT *places, int max)
{
   int n = 0;

   for (int i = 0; i < OUTPUTS_MAX && n < max; i++) {
      struct output *o = &outputs[i];
      if (!o->used || !o->surface || o->w <= 0 || o->h <= 0 || o->refused)
         continue;
      ids[n] = o->id;
      places[n].left = (long)o->x * o->buffer_scale;   /* long: no overflow */
      places[n].top = (long)o->y * o->buffer_scale;
      places[n].right = places[n].left + o->w;
      places[n].bottom = places[n].top + o->h;
      n++;
   }
   return n;
}

/* commit:
 *  Shows o's waiting picture when the compositor has asked for the next
 *  one and a buffer is free, asking to be told when it wants the one
 *  after.
 */
static void commit(struct output *o)
{
   if (!o->pic || o->frame || !o->surface || o->w <= 0 || o->refused)
      return;
   struct wayland_buffer *b = wayland_buffers_idle(&o->buffers);
   if (!b)
      return;

   convert_bitmap_xrgb(o->pic, o->colours, b->pixels, o->buffers.stride, o->w, o->h);
   o->last_pic = o->pic;
   memcpy(o->last_colours, o->colours, sizeof(o->colours));
   o->pic = NULL;
   if (wayland.compositor_version >= 3)
      wl_surface_set_buffer_scale(o->surface, o->buffer_scale);
   wl_surface_attach(o->surface, b->buffer, 0, 0);
   wl_surface_damage(o->surface, 0, 0, o->w / o->buffer_scale, o->h / o->buffer_scale);
   o->frame = wl_surface_frame(o->surface);
   wl_callback_add_listener(o->frame, &frame_listener, o);
   wl_surface_commit(o->surface);
   b->busy = 1;
   wl_display_flush(wayland.display);
}

void output_show(int id, BITMAP *bmp, const uint32_t *colours)
{
   struct output *o = NULL;

   for (int i = 0; i < OUTPUTS_MAX; i++)
      if (outputs[i].used && outputs[i].id == id)
         o = &outputs[i];
   if (!o || !o->surface || o->w <= 0 || o->refused || !bmp || bmp->w != o->w || bmp->h != o->h)
      return;
   /* the picture shown last, shown again: nothing new for the compositor */
   if (!o->pic && bmp == o->last_pic && memcmp(colours, o->last_colours, sizeof(o->colours)) == 0)
      return;
   o->pic = bmp;
   memcpy(o->colours, colours, sizeof(o->colours));
   commit(o);
}

void wayland_outputs_commit(void)
{
   for (int i = 0; i < OUTPUTS_MAX; i++)
      if (outputs[i].used)
         commit(&outputs[i]);
}

bool outputs_waiting(void)
{
   int listed = 0;

   for (int i = 0; i < OUTPUTS_MAX; i++) {
      struct output *o = &outputs[i];
      if (!o->used || !o->surface || o->w <= 0 || o->h <= 0 || o->refused)
         continue;
      if (!o->frame || !o->pic)
         return false;
      listed++;
   }
   return listed > 0;
}
