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
struct _ld_wl_globals {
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
extern struct _ld_wl_globals _ld_wl;

/* One buffer of shared memory, and the three an output draws into in turn. */
#define _LD_WL_BUFFERS 3
struct _ld_wl_buffer {
   struct wl_buffer *buffer;
   uint32_t *pixels;
   void *map;                     /* its memory, size bytes */
   size_t size;
   int busy;                      /* attached; the compositor has not released it */
};
struct _ld_wl_buffer_set {
   int w, h, stride;              /* pixels, pixels, bytes */
   struct _ld_wl_buffer b[_LD_WL_BUFFERS];
};

/* _ld_wl_buffers_make:
 *  Three w x h XRGB8888 buffers, each in a pool of its own. 0 on success;
 *  -1 with set emptied and errno set: EOVERFLOW when a buffer of that size
 *  cannot be described to the compositor, else why the memory could not
 *  be had.
 */
int _ld_wl_buffers_make(struct _ld_wl_buffer_set *set, int w, int h);

/* _ld_wl_buffers_free:
 *  Destroys the buffers and unmaps the memory; set is empty afterwards.
 */
void _ld_wl_buffers_free(struct _ld_wl_buffer_set *set);

/* _ld_wl_buffers_idle:
 *  A buffer the compositor does not hold, or NULL.
 */
struct _ld_wl_buffer *_ld_wl_buffers_idle(struct _ld_wl_buffer_set *set);

/* _ld_wl_connect:
 *  wl_display_connect to name (NULL: the environment's), with errno kept
 *  from the attempt and the library's complaints dropped (its other
 *  messages go to stderr as before).
 */
struct wl_display *_ld_wl_connect(const char *name);

/* _ld_wl_display_name:
 *  The name a connection tries: $WAYLAND_DISPLAY, or "wayland-0" where it
 *  is unset or empty.
 */
const char *_ld_wl_display_name(void);

/* _ld_wl_display_place:
 *  Names in buf (size n) what a connection to name tries: the socket's
 *  path, or what stands for it (a descriptor handed over in
 *  $WAYLAND_SOCKET), and why the environment chose it.
 */
void _ld_wl_display_place(const char *name, char *buf, size_t n);

/* _ld_wl_say_no_compositor:
 *  The one line on stderr for a connection to name that failed with err:
 *  "lumidaisy: no Wayland compositor at PLACE: WHY".
 */
void _ld_wl_say_no_compositor(const char *name, int err);

/* _ld_wl_pump:
 *  One turn of the connection: dispatches what is queued, sends what we
 *  queued, waits up to wait_ms (-1: no bound) for the compositor's events
 *  or, when quit_wakes, a quit signal, then reads and dispatches what
 *  came. No wait once *ready (when given) is non-zero after the queued
 *  events, or a quit signal is pending and wakes. 0, or -1 with errno when
 *  the connection broke.
 */
int _ld_wl_pump(int wait_ms, int quit_wakes, const int *ready);

/* _ld_wl_wait_reply:
 *  Sends what is queued and takes the compositor's events until it has
 *  answered everything asked so far, for at most timeout_ms (-1: no
 *  bound), waking at once on a quit signal when quit_wakes. 0 once
 *  answered; -1 on a quit signal (errno EINTR), at the bound (ETIMEDOUT),
 *  or when the connection broke.
 */
int _ld_wl_wait_reply(int timeout_ms, int quit_wakes);

/* _ld_wl_output_added, _ld_wl_output_removed:
 *  A wl_output global came (bound, and covered once the shell is known)
 *  or went (its surface dropped); removed returns 0 when name is no output.
 */
void _ld_wl_output_added(uint32_t name, uint32_t version);
int _ld_wl_output_removed(uint32_t name);

/* _ld_wl_outputs_cover:
 *  Gives every output that has none a surface, once a shell is bound.
 */
void _ld_wl_outputs_cover(void);

/* _ld_wl_outputs_commit:
 *  Shows the latest picture of every output that has one waiting, where
 *  the compositor has asked for the next frame and a buffer is free.
 */
void _ld_wl_outputs_commit(void);

/* _ld_wl_outputs_destroy:
 *  Drops every output and its surface.
 */
void _ld_wl_outputs_destroy(void);

/* _ld_wl_seat_added, _ld_wl_seat_removed, _ld_wl_input_destroy:
 *  The seat whose keyboard and pointer end the run (the first announced);
 *  removed returns 0 when name is not that seat.
 */
void _ld_wl_seat_added(uint32_t name, uint32_t version);
int _ld_wl_seat_removed(uint32_t name);
void _ld_wl_input_destroy(void);

/* _ld_wl_input_started:
 *  The run has started: keys down on a keyboard that comes from now on
 *  were pressed during it; those down as the keyboard already there
 *  first gets our focus were held from before.
 */
void _ld_wl_input_started(void);

/* _ld_wl_pointer_hidden:
 *  Hides the pointer over our surfaces (serial of its enter).
 */
void _ld_wl_pointer_hidden(uint32_t serial);

/* _ld_wl_owns_surface:
 *  Non-zero when surface is one of the outputs' surfaces.
 */
int _ld_wl_owns_surface(struct wl_surface *surface);

#endif
