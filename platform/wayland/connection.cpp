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
#include <poll.h>
#include <stdlib.h>
#include <string.h>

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
      _ld_wl.compositor = (struct wl_compositor *)wl_registry_bind(reg, name, &wl_compositor_interface, 1);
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
      _ld_wl.output_manager = (struct zxdg_output_manager_v1 *)wl_registry_bind(
         reg, name, &zxdg_output_manager_v1_interface, 1);
   } else if (strcmp(interface, wl_output_interface.name) == 0) {
      _ld_wl_output_added(name, version);
   } else if (strcmp(interface, wl_seat_interface.name) == 0) {
      _ld_wl_seat_added(name, version);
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

int wayland_display_live(void)
{
   const char *name = getenv("WAYLAND_DISPLAY");

   if (!name || !name[0])
      return 0;
   struct wl_display *d = wl_display_connect(NULL);
   if (!d)
      return 0;
   wl_display_disconnect(d);
   return 1;
}

int outputs_open(void)
{
   if (_ld_wl.display)
      return 0;
   memset(&_ld_wl, 0, sizeof(_ld_wl));
   _ld_wl.display = wl_display_connect(NULL);
   if (!_ld_wl.display)
      return -1;
   _ld_wl.registry = wl_display_get_registry(_ld_wl.display);
   wl_registry_add_listener(_ld_wl.registry, &registry_listener, NULL);

   /* the globals, then the outputs' modes and the first configures */
   if (wl_display_roundtrip(_ld_wl.display) < 0 || !_ld_wl.compositor || !_ld_wl.shm ||
       (!_ld_wl.layer_shell && !_ld_wl.wm_base)) {
      outputs_close();
      return -1;
   }
   _ld_wl_outputs_cover();   /* also asks for the places of outputs bound before the manager */
   if (wl_display_roundtrip(_ld_wl.display) < 0 || wl_display_roundtrip(_ld_wl.display) < 0) {
      outputs_close();
      return -1;
   }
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
   if (wl_display_dispatch_pending(d) < 0)
      return lost();
   if (_ld_wl.bits || quit_requested())
      wait_ms = 0;

   while (wl_display_prepare_read(d) != 0)
      if (wl_display_dispatch_pending(d) < 0)
         return lost();
   if (wl_display_flush(d) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(d);
      return lost();
   }

   struct pollfd fds[2] = { { wl_display_get_fd(d), POLLIN, 0 }, { quit_wake_fd(), POLLIN, 0 } };
   int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, wait_ms);
   if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
      if (wl_display_read_events(d) < 0)
         return lost();
   } else {
      wl_display_cancel_read(d);
   }
   if (wl_display_dispatch_pending(d) < 0)
      return lost();
   return take_bits();
}

void outputs_close(void)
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
   wl_registry_destroy(_ld_wl.registry);
   wl_display_roundtrip(_ld_wl.display);
   wl_display_disconnect(_ld_wl.display);
   memset(&_ld_wl, 0, sizeof(_ld_wl));
}
