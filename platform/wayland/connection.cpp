/* The connection to the compositor: its globals, the event loop, and the
 * services of the seam that open and close it.
 */
#include "platform/signals.h"
#include "platform/wayland/outputs.h"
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

/* How long the goodbye at close may wait for a compositor that does not
 * answer, in milliseconds. */
#define CLOSE_WAIT_MS 500

struct wayland_globals wayland;

static uint32_t compositor_name, shm_name, wm_base_name, layer_shell_name;

static void on_ping(void *, struct xdg_wm_base *wm, uint32_t serial)
{
   xdg_wm_base_pong(wm, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = { on_ping };

static void on_global(void *, struct wl_registry *reg, uint32_t name, const char *interface,
                      uint32_t version)
{
   if (strcmp(interface, wl_compositor_interface.name) == 0 && !wayland.compositor) {
      /* version 3 lets a surface take a buffer at its output's scale */
      wayland.compositor_version = version < 3 ? version : 3;
      wayland.compositor = (struct wl_compositor *)wl_registry_bind(
         reg, name, &wl_compositor_interface, wayland.compositor_version);
      compositor_name = name;
   } else if (strcmp(interface, wl_shm_interface.name) == 0 && !wayland.shm) {
      wayland.shm = (struct wl_shm *)wl_registry_bind(reg, name, &wl_shm_interface, 1);
      shm_name = name;
   } else if (strcmp(interface, xdg_wm_base_interface.name) == 0 && !wayland.wm_base) {
      wayland.wm_base = (struct xdg_wm_base *)wl_registry_bind(reg, name, &xdg_wm_base_interface, 1);
      xdg_wm_base_add_listener(wayland.wm_base, &wm_base_listener, NULL);
      wm_base_name = name;
#ifdef LUMIDAISY_LAYER_SHELL
   } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !wayland.layer_shell) {
      wayland.layer_shell = (struct zwlr_layer_shell_v1 *)wl_registry_bind(
         reg, name, &zwlr_layer_shell_v1_interface, 1);
      layer_shell_name = name;
#endif
   } else if (strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !wayland.output_manager) {
      /* version 2 also names the outputs */
      wayland.output_manager = (struct zxdg_output_manager_v1 *)wl_registry_bind(
         reg, name, &zxdg_output_manager_v1_interface, version < 2 ? version : 2);
   } else if (strcmp(interface, wl_output_interface.name) == 0) {
      wayland_output_added(name, version);
   } else if (strcmp(interface, wl_seat_interface.name) == 0 && !wayland.background) {
      wayland_seat_added(name, version);   /* a background watches no input */
   }
}

static void on_global_remove(void *, struct wl_registry *, uint32_t name)
{
   if (wayland_output_removed(name) || wayland_seat_removed(name))
      return;
   /* the globals every surface needs do not go away while we run */
   (void)compositor_name, (void)shm_name, (void)wm_base_name, (void)layer_shell_name;
}

static const struct wl_registry_listener registry_listener = { on_global, on_global_remove };

static void close_all(int wait_ms);

/* open_failed:
 *  Ends a start that did not succeed: one line naming the compositor at
 *  name and what it lacked (what, or the broken connection's err), none
 *  for a quit signal; everything kept goes. -1.
 */
static int open_failed(const char *name, const char *what, int err)
{
   char place[512];

   wayland_display_place(name, place, sizeof(place));
   if (what)
      fprintf(stderr, "lumidaisy: the Wayland compositor at %s offers no %s\n", place, what);
   else if (err != EINTR)
      fprintf(stderr, "lumidaisy: the Wayland compositor at %s did not answer: %s\n", place,
              strerror(err));
   close_all(0);   /* a compositor that has not answered gets no goodbye */
   return -1;
}

int outputs_open(int background)
{
   if (wayland.display)
      return 0;
   memset(&wayland, 0, sizeof(wayland));
   wayland.background = background;
   const char *name = wayland_display_name();
   wayland.display = wayland_connect(name);
   if (!wayland.display) {
      wayland_say_no_compositor(name, errno);
      return -1;
   }
   wayland.registry = wl_display_get_registry(wayland.display);
   wl_registry_add_listener(wayland.registry, &registry_listener, NULL);

   /* the globals, then the outputs' modes and the first configures; a
    * quit signal ends any of these waits */
   if (wayland_wait_reply(-1, 1) != 0)
      return open_failed(name, NULL, errno);
   if (!wayland.compositor)
      return open_failed(name, "wl_compositor", 0);
   if (!wayland.shm)
      return open_failed(name, "shared memory (wl_shm)", 0);
   if (background && !wayland.layer_shell)
      return open_failed(name, "layer shell (zwlr_layer_shell_v1) to draw the background on", 0);
   if (!wayland.layer_shell && !wayland.wm_base)
      return open_failed(name, "shell (wlr-layer-shell or xdg-shell)", 0);
   wayland_outputs_cover();   /* also asks for the places of outputs bound before the manager */
   if (wayland_wait_reply(-1, 1) != 0 || wayland_wait_reply(-1, 1) != 0)
      return open_failed(name, NULL, errno);
   wayland_input_started();
   return 0;
}

/* lost:
 *  Notes a broken connection; nothing may use it afterwards.
 */
static int lost(void)
{
   wayland.bits |= OUTPUTS_GONE;
   return wayland.bits;
}

/* take_bits:
 *  The bits to return; OUTPUTS_CHANGED clears here.
 */
static int take_bits(void)
{
   int bits = wayland.bits;
   wayland.bits &= ~OUTPUTS_CHANGED;
   return bits;
}

int outputs_events(int wait_ms)
{
   struct wl_display *d = wayland.display;

   if (!d || (wayland.bits & OUTPUTS_GONE))
      return lost();
   if (wayland_pump(wait_ms, 1, &wayland.bits) != 0)
      return lost();
   wayland_outputs_commit();   /* the frames the compositor asked for */
   return take_bits();
}

/* close_all:
 *  Removes every surface and disconnects, after waiting up to wait_ms for
 *  the compositor to take the goodbye.
 */
static void close_all(int wait_ms)
{
   if (!wayland.display)
      return;
   wayland_outputs_destroy();
   wayland_input_destroy();
   /* the layer shell bound at version 1 has no destructor request: only
    * our side of it goes */
   if (wayland.layer_shell)
      wl_proxy_destroy((struct wl_proxy *)wayland.layer_shell);
   if (wayland.wm_base)
      xdg_wm_base_destroy(wayland.wm_base);
   if (wayland.output_manager)
      zxdg_output_manager_v1_destroy(wayland.output_manager);
   if (wayland.shm)
      wl_shm_destroy(wayland.shm);
   if (wayland.compositor)
      wl_compositor_destroy(wayland.compositor);
   if (wayland.registry)
      wl_registry_destroy(wayland.registry);
   /* the compositor takes our goodbye, or we go without its answer */
   if (wait_ms > 0)
      wayland_wait_reply(wait_ms, 0);
   wl_display_disconnect(wayland.display);
   memset(&wayland, 0, sizeof(wayland));
}

void outputs_close(void)
{
   close_all(CLOSE_WAIT_MS);
}
