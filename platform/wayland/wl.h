/* The Wayland platform's shared state: the connection, the globals it
 * binds, and the helpers its files share. Only platform/wayland includes
 * this header.
 */
#ifndef LUMIDAISY_WL_H
#define LUMIDAISY_WL_H

#include <wayland-client.h>
#include <stddef.h>
#include <stdint.h>

struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

/* The connection and the globals every surface needs. */
struct wayland_globals {
   struct wl_display *display;
   struct wl_registry *registry;
   struct wl_compositor *compositor;
   struct wl_shm *shm;
   struct xdg_wm_base *wm_base;
   struct zwlr_layer_shell_v1 *layer_shell;
   struct zxdg_output_manager_v1 *output_manager;   /* the outputs' places, when offered */
   uint32_t compositor_version;   /* 3 and up: surfaces take a buffer scale */
   int background;                /* the surfaces are the outputs' backgrounds: no input */
   int bits;                      /* OUTPUTS_* seen and not yet returned */
};
extern struct wayland_globals wayland;

/* One buffer of shared memory, and the three an output draws into in turn. */
#define WAYLAND_BUFFERS 3
struct wayland_buffer {
   struct wl_buffer *buffer;
   uint32_t *pixels;
   void *map;                     /* its memory, size bytes */
   size_t size;
   int busy;                      /* attached; the compositor has not released it */
};
struct wayland_buffer_set {
   int w, h, stride;              /* pixels, pixels, bytes */
   struct wayland_buffer b[WAYLAND_BUFFERS];
};

/* wayland_buffers_make:
 *  Three w x h XRGB8888 buffers, each in a pool of its own. 0 on success;
 *  -1 with set emptied and errno set: EOVERFLOW when a buffer of that size
 *  cannot be described to the compositor, else why the memory could not
 *  be had.
 */
int wayland_buffers_make(struct wayland_buffer_set *set, int w, int h);

/* wayland_buffers_free:
 *  Destroys the buffers and unmaps the memory; set is empty afterwards.
 */
void wayland_buffers_free(struct wayland_buffer_set *set);

/* wayland_buffers_idle:
 *  A buffer the compositor does not hold, or NULL.
 */
struct wayland_buffer *wayland_buffers_idle(struct wayland_buffer_set *set);

/* wayland_connect:
 *  wl_display_connect to name (NULL: the environment's), with errno kept
 *  from the attempt and the library's complaints dropped (its other
 *  messages go to stderr as before).
 */
struct wl_display *wayland_connect(const char *name);

/* wayland_display_name:
 *  The name a connection tries: $WAYLAND_DISPLAY, or "wayland-0" where it
 *  is unset or empty.
 */
const char *wayland_display_name(void);

/* wayland_display_place:
 *  Names in buf (size n) what a connection to name tries: the socket's
 *  path, or what stands for it (a descriptor handed over in
 *  $WAYLAND_SOCKET), and why the environment chose it.
 */
void wayland_display_place(const char *name, char *buf, size_t n);

/* wayland_say_no_compositor:
 *  The one line on stderr for a connection to name that failed with err:
 *  "lumidaisy: no Wayland compositor at PLACE: WHY".
 */
void wayland_say_no_compositor(const char *name, int err);

/* wayland_pump:
 *  One turn of the connection: dispatches what is queued, sends what we
 *  queued, waits up to wait_ms (-1: no bound) for the compositor's events
 *  or, when quit_wakes, a quit signal, then reads and dispatches what
 *  came. No wait once *ready (when given) is non-zero after the queued
 *  events, or a quit signal is pending and wakes. 0, or -1 with errno when
 *  the connection broke.
 */
int wayland_pump(int wait_ms, int quit_wakes, const int *ready);

/* wayland_wait_reply:
 *  Sends what is queued and takes the compositor's events until it has
 *  answered everything asked so far, for at most timeout_ms (-1: no
 *  bound), waking at once on a quit signal when quit_wakes. 0 once
 *  answered; -1 on a quit signal (errno EINTR), at the bound (ETIMEDOUT),
 *  or when the connection broke.
 */
int wayland_wait_reply(int timeout_ms, int quit_wakes);

/* wayland_output_added, wayland_output_removed:
 *  A wl_output global came (bound, and covered once the shell is known)
 *  or went (its surface dropped); removed answers whether name was an
 *  output.
 */
void wayland_output_added(uint32_t name, uint32_t version);
bool wayland_output_removed(uint32_t name);

/* wayland_outputs_cover:
 *  Gives every output that has none a surface, once a shell is bound.
 */
void wayland_outputs_cover(void);

/* wayland_outputs_commit:
 *  Shows the latest picture of every output that has one waiting, where
 *  the compositor has asked for the next frame and a buffer is free.
 */
void wayland_outputs_commit(void);

/* wayland_outputs_destroy:
 *  Drops every output and its surface.
 */
void wayland_outputs_destroy(void);

/* wayland_seat_added, wayland_seat_removed, wayland_input_destroy:
 *  The seat whose keyboard and pointer end the run (the first announced);
 *  removed answers whether name was that seat (then dropped).
 */
void wayland_seat_added(uint32_t name, uint32_t version);
bool wayland_seat_removed(uint32_t name);
void wayland_input_destroy(void);

/* wayland_input_started:
 *  The run has started: keys down on a keyboard that comes from now on
 *  were pressed during it; those down as the keyboard already there
 *  first gets our focus were held from before.
 */
void wayland_input_started(void);

/* wayland_pointer_hidden:
 *  Hides the pointer over our surfaces (serial of its enter).
 */
void wayland_pointer_hidden(uint32_t serial);

/* wayland_owns_surface:
 *  Whether surface is one of the outputs' surfaces.
 */
bool wayland_owns_surface(struct wl_surface *surface);

#endif
