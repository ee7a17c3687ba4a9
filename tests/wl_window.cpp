/* lumidaisy-test-window: a client window of one flat colour for the tests,
 * on any compositor with xdg-shell. "lumidaisy-test-window RRGGBB" asks for
 * a 320 x 240 window of a fixed size (which sway floats, centred on the
 * focused output); "lumidaisy-test-window RRGGBB fullscreen" for a
 * fullscreen one. It fills whatever size the compositor gives it and runs
 * until it is ended, or the compositor closes it (at most 30 minutes).
 */
#include <wayland-client.h>
#include "xdg-shell.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

// Used both as the fixed min and max size of the floating window and as the fallback size when a
// configure leaves the size to the client.
#define FLOAT_W 320
#define FLOAT_H 240

static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct xdg_wm_base *wm_base;
static struct wl_surface *surface;
static struct wl_buffer *buffer;
// Written unchanged into every pixel, so "FF8000" becomes 0x00FF8000; with XRGB8888 the top byte
// is ignored.
static uint32_t colour;
// The size from the latest toplevel configure, applied only at the next xdg_surface configure; 0
// means the compositor leaves it to the client. closed ends the dispatch loop in main.
static int pending_w, pending_h, closed;

static void on_ping(void *, struct xdg_wm_base *wm, uint32_t serial)
{
   // xdg-shell expects every ping to be answered with its serial.
   xdg_wm_base_pong(wm, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = { on_ping };

static void on_global(void *, struct wl_registry *reg, uint32_t name, const char *interface,
                      uint32_t)
{
   if (strcmp(interface, wl_compositor_interface.name) == 0)
      compositor = (struct wl_compositor *)wl_registry_bind(reg, name, &wl_compositor_interface, 1);
   else if (strcmp(interface, wl_shm_interface.name) == 0)
      shm = (struct wl_shm *)wl_registry_bind(reg, name, &wl_shm_interface, 1);
   else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
      wm_base = (struct xdg_wm_base *)wl_registry_bind(reg, name, &xdg_wm_base_interface, 1);
      // The listener is added at bind time, so a ping during the roundtrip in main already gets
      // its pong.
      xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
   }
}

static void on_global_remove(void *, struct wl_registry *, uint32_t)
{
}

static const struct wl_registry_listener registry_listener = { on_global, on_global_remove };

/* fill:
 *  A w x h buffer of the colour, attached and committed; the previous one
 *  goes. False when the memory cannot be had.
 */
static bool fill(int w, int h)
{
   // Four bytes per XRGB8888 pixel: 320 x 240 needs 307200 bytes.
   size_t size = (size_t)w * h * 4;
   int fd = memfd_create("lumidaisy-test-window", MFD_CLOEXEC);
   if (fd < 0 || ftruncate(fd, (off_t)size) != 0)
      return false;
   uint32_t *px = (uint32_t *)mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
   if (px == MAP_FAILED) {
      close(fd);
      return false;
   }
   for (size_t i = 0; i < (size_t)w * h; i++)
      px[i] = colour;
   // The pixels stay in the memfd after unmapping; the pool is made from the descriptor, not from
   // this mapping.
   munmap(px, size);
   struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, (int32_t)size);
   // The create_pool request carries the descriptor, so the local one is no longer needed.
   close(fd);
   // Only one buffer is kept; the old one is dropped before its replacement is made.
   if (buffer)
      wl_buffer_destroy(buffer);
   buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
   // Destroying the pool leaves the buffer made from it in place.
   wl_shm_pool_destroy(pool);
   wl_surface_attach(surface, buffer, 0, 0);
   wl_surface_damage(surface, 0, 0, w, h);
   wl_surface_commit(surface);
   return true;
}

static void on_toplevel_configure(void *, struct xdg_toplevel *, int32_t w, int32_t h,
                                  struct wl_array *)
{
   // Only recorded here; on_configure applies it once the whole configure sequence has arrived.
   pending_w = w;
   pending_h = h;
}

static void on_toplevel_close(void *, struct xdg_toplevel *)
{
   closed = 1;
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

static void on_configure(void *, struct xdg_surface *xs, uint32_t serial)
{
   // Acked before fill() commits, so that commit is the answer to this configure.
   xdg_surface_ack_configure(xs, serial);
   // A 0 x 0 configure gives 320 x 240; a fullscreen configure of 1920 x 1080 gives that size.
   if (!fill(pending_w > 0 ? pending_w : FLOAT_W, pending_h > 0 ? pending_h : FLOAT_H)) {
      fprintf(stderr, "lumidaisy-test-window: no memory for the buffer: %s\n", strerror(errno));
      closed = 1;
   }
}

static const struct xdg_surface_listener surface_listener = { on_configure };

int main(int argc, char **argv)
{
   char *end = NULL;
   if (argc >= 2)
      colour = (uint32_t)strtoul(argv[1], &end, 16);
   bool fullscreen = argc == 3 && strcmp(argv[2], "fullscreen") == 0;
   // end stays NULL without a colour argument, and a non-NUL *end means characters strtoul could
   // not read as hex.
   if (argc < 2 || argc > 3 || !end || *end || (argc == 3 && !fullscreen)) {
      fprintf(stderr, "usage: lumidaisy-test-window RRGGBB [fullscreen]\n");
      return 2;
   }
   struct wl_display *d = wl_display_connect(NULL);
   if (!d) {
      fprintf(stderr, "lumidaisy-test-window: no compositor\n");
      return 1;
   }
   struct wl_registry *reg = wl_display_get_registry(d);
   wl_registry_add_listener(reg, &registry_listener, NULL);
   // After the roundtrip every global has been announced, so the check below is final.
   wl_display_roundtrip(d);
   if (!compositor || !shm || !wm_base) {
      fprintf(stderr, "lumidaisy-test-window: the compositor lacks wl_shm or xdg-shell\n");
      return 1;
   }
   surface = wl_compositor_create_surface(compositor);
   struct xdg_surface *xs = xdg_wm_base_get_xdg_surface(wm_base, surface);
   xdg_surface_add_listener(xs, &surface_listener, NULL);
   struct xdg_toplevel *top = xdg_surface_get_toplevel(xs);
   xdg_toplevel_add_listener(top, &toplevel_listener, NULL);
   xdg_toplevel_set_app_id(top, "lumidaisy-test-window");
   xdg_toplevel_set_title(top, "lumidaisy-test-window");
   if (fullscreen) {
      xdg_toplevel_set_fullscreen(top, NULL);
   } else {
      xdg_toplevel_set_min_size(top, FLOAT_W, FLOAT_H);
      xdg_toplevel_set_max_size(top, FLOAT_W, FLOAT_H);
   }
   // This first commit carries no buffer; it asks for the first configure, and drawing starts only
   // in on_configure.
   wl_surface_commit(surface);

   // SIGALRM's default action ends the process after 30 minutes.
   alarm(1800);
   // Ends when the compositor closes the window, the buffer cannot be made, or the connection
   // fails.
   while (!closed && wl_display_dispatch(d) >= 0) {
   }
   wl_display_disconnect(d);
   return 0;
}
