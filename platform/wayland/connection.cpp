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

struct _ld_wl_globals _ld_wl;

static uint32_t compositor_name, shm_name, wm_base_name, layer_shell_name;

static void on_ping(void *, struct xdg_wm_base *wm, uint32_t serial)
{
   xdg_wm_base_pong(wm, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = { on_ping };

static void on_global(void *, struct wl_registry *reg, uint32_t name, const char *interface,
                      uint32_t version)
{
   if (strcmp(interface, wl_compositor_interface.name) == 0 && !_ld_wl.compositor) {
      /* version 3 lets a surface take a buffer at its output's scale */
      _ld_wl.compositor_version = version < 3 ? version : 3;
      _ld_wl.compositor = (struct wl_compositor *)wl_registry_bind(
         reg, name, &wl_compositor_interface, _ld_wl.compositor_version);
      compositor_name = name;
   } else if (strcmp(interface, wl_shm_interface.name) == 0 && !_ld_wl.shm) {
      _ld_wl.shm = (struct wl_shm *)wl_registry_bind(reg, name, &wl_shm_interface, 1);
      shm_name = name;
   } else if (strcmp(interface, xdg_wm_base_interface.name) == 0 && !_ld_wl.wm_base) {
      _ld_wl.wm_base = (struct xdg_wm_base *)wl_registry_bind(reg, name, &xdg_wm_base_interface, 1);
      xdg_wm_base_add_listener(_ld_wl.wm_base, &wm_base_listener, NULL);
      wm_base_name = name;
#ifdef LUMIDAISY_LAYER_SHELL
   } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !_ld_wl.layer_shell) {
      _ld_wl.layer_shell = (struct zwlr_layer_shell_v1 *)wl_registry_bind(
         reg, name, &zwlr_layer_shell_v1_interface, 1);
      layer_shell_name = name;
#endif
   } else if (strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !_ld_wl.output_manager) {
      /* version 2 also names the outputs */
      _ld_wl.output_manager = (struct zxdg_output_manager_v1 *)wl_registry_bind(
         reg, name, &zxdg_output_manager_v1_interface, version < 2 ? version : 2);
   } else if (strcmp(interface, wl_output_interface.name) == 0) {
      _ld_wl_output_added(name, version);
   } else if (strcmp(interface, wl_seat_interface.name) == 0 && !_ld_wl.background) {
      _ld_wl_seat_added(name, version);   /* a background watches no input */
   }
}

static void on_global_remove(void *, struct wl_registry *, uint32_t name)
{
   if (_ld_wl_output_removed(name) || _ld_wl_seat_removed(name))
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

   _ld_wl_display_place(name, place, sizeof(place));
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
   if (_ld_wl.display)
      return 0;
   memset(&_ld_wl, 0, sizeof(_ld_wl));
   _ld_wl.background = background;
   const char *name = _ld_wl_display_name();
   _ld_wl.display = _ld_wl_connect(name);
   if (!_ld_wl.display) {
      _ld_wl_say_no_compositor(name, errno);
      return -1;
   }
   _ld_wl.registry = wl_display_get_registry(_ld_wl.display);
   wl_registry_add_listener(_ld_wl.registry, &registry_listener, NULL);

   /* the globals, then the outputs' modes and the first configures; a
    * quit signal ends any of these waits */
   if (_ld_wl_wait_reply(-1, 1) != 0)
      return open_failed(name, NULL, errno);
   if (!_ld_wl.compositor)
      return open_failed(name, "wl_compositor", 0);
   if (!_ld_wl.shm)
      return open_failed(name, "shared memory (wl_shm)", 0);
   if (background && !_ld_wl.layer_shell)
      return open_failed(name, "layer shell (zwlr_layer_shell_v1) to draw the background on", 0);
   if (!_ld_wl.layer_shell && !_ld_wl.wm_base)
      return open_failed(name, "shell (wlr-layer-shell or xdg-shell)", 0);
   _ld_wl_outputs_cover();   /* also asks for the places of outputs bound before the manager */
   if (_ld_wl_wait_reply(-1, 1) != 0 || _ld_wl_wait_reply(-1, 1) != 0)
      return open_failed(name, NULL, errno);
   _ld_wl_input_started();
   return 0;
}

/* lost:
 *  Notes a broken connection; nothing may use it afterwards.
 */
static int lost(void)
{
   _ld_wl.bits |= OUTPUTS_GONE;
   return _ld_wl.bits;
}

/* take_bits:
 *  The bits to return; OUTPUTS_CHANGED clears here.
 */
static int take_bits(void)
{
   int bits = _ld_wl.bits;
   _ld_wl.bits &= ~OUTPUTS_CHANGED;
   return bits;
}

int outputs_events(int wait_ms)
{
   struct wl_display *d = _ld_wl.display;

   if (!d || (_ld_wl.bits & OUTPUTS_GONE))
      return lost();
   if (_ld_wl_pump(wait_ms, 1, &_ld_wl.bits) != 0)
      return lost();
   _ld_wl_outputs_commit();   /* the frames the compositor asked for */
   return take_bits();
}

/* close_all:
 *  Removes every surface and disconnects, after waiting up to wait_ms for
 *  the compositor to take the goodbye.
 */
static void close_all(int wait_ms)
{
   if (!_ld_wl.display)
      return;
   _ld_wl_outputs_destroy();
   _ld_wl_input_destroy();
   /* the layer shell bound at version 1 has no destructor request: only
    * our side of it goes */
   if (_ld_wl.layer_shell)
      wl_proxy_destroy((struct wl_proxy *)_ld_wl.layer_shell);
   if (_ld_wl.wm_base)
      xdg_wm_base_destroy(_ld_wl.wm_base);
   if (_ld_wl.output_manager)
      zxdg_output_manager_v1_destroy(_ld_wl.output_manager);
   if (_ld_wl.shm)
      wl_shm_destroy(_ld_wl.shm);
   if (_ld_wl.compositor)
      wl_compositor_destroy(_ld_wl.compositor);
   if (_ld_wl.registry)
      wl_registry_destroy(_ld_wl.registry);
   /* the compositor takes our goodbye, or we go without its answer */
   if (wait_ms > 0)
      _ld_wl_wait_reply(wait_ms, 0);
   wl_display_disconnect(_ld_wl.display);
   memset(&_ld_wl, 0, sizeof(_ld_wl));
}

void outputs_close(void)
{
   close_all(CLOSE_WAIT_MS);
}
