/* The seat: a key or button press, scroll or pointer movement ends the
 * run. A keyboard or pointer may come and go at any time, or never exist.
 */
#include "platform/winapi.h"
#include "platform/wayland/wl.h"

#include <string.h>
#include <unistd.h>

#define EVDEV_KEY_F12 88

static struct wl_seat *seat;
static uint32_t seat_name;
static struct wl_keyboard *keyboard;
static struct wl_pointer *pointer;
static int f12_down;

/* The pointer's place when it first entered one of our surfaces: the
 * reference that any movement leaves. */
static int have_reference;
static struct wl_surface *ref_surface;
static wl_fixed_t ref_x, ref_y;

static void input_came(void)
{
   _ld_wl.bits |= OUTPUTS_INPUT;
}

/* ---- keyboard ---- */

static void on_keymap(void *, struct wl_keyboard *, uint32_t, int32_t fd, uint32_t)
{
   close(fd);
}

static void on_kb_enter(void *, struct wl_keyboard *, uint32_t, struct wl_surface *,
                        struct wl_array *keys)
{
   /* keys already down when the focus came are held, not pressed */
   const uint32_t *k = (const uint32_t *)keys->data;
   f12_down = 0;
   for (size_t i = 0; i < keys->size / sizeof(*k); i++)
      if (k[i] == EVDEV_KEY_F12)
         f12_down = 1;
}

static void on_kb_leave(void *, struct wl_keyboard *, uint32_t, struct wl_surface *)
{
}

static void on_key(void *, struct wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
   int pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;

   if (key == EVDEV_KEY_F12)
      f12_down = pressed;
   if (pressed)
      input_came();
}

static void on_modifiers(void *, struct wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t)
{
}

static void on_repeat_info(void *, struct wl_keyboard *, int32_t, int32_t)
{
}

static const struct wl_keyboard_listener keyboard_listener = {
   on_keymap, on_kb_enter, on_kb_leave, on_key, on_modifiers, on_repeat_info
};

/* ---- pointer ---- */

/* pointer_at:
 *  The pointer is at (x, y) of surface: the first place on our surfaces
 *  becomes the reference, any other place afterwards is movement.
 */
static void pointer_at(struct wl_surface *surface, wl_fixed_t x, wl_fixed_t y)
{
   if (!have_reference) {
      have_reference = 1;
      ref_surface = surface;
      ref_x = x;
      ref_y = y;
      return;
   }
   if (surface != ref_surface || x != ref_x || y != ref_y)
      input_came();
}

static struct wl_surface *pointer_surface;

static void on_ptr_enter(void *, struct wl_pointer *, uint32_t serial, struct wl_surface *surface,
                         wl_fixed_t x, wl_fixed_t y)
{
   pointer_surface = surface;
   _ld_wl_pointer_hidden(serial);
   if (_ld_wl_owns_surface(surface))
      pointer_at(surface, x, y);
}

static void on_ptr_leave(void *, struct wl_pointer *, uint32_t, struct wl_surface *)
{
   pointer_surface = NULL;
}

static void on_motion(void *, struct wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
   if (pointer_surface && _ld_wl_owns_surface(pointer_surface))
      pointer_at(pointer_surface, x, y);
}

static void on_button(void *, struct wl_pointer *, uint32_t, uint32_t, uint32_t, uint32_t)
{
   input_came();
}

static void on_axis(void *, struct wl_pointer *, uint32_t, uint32_t, wl_fixed_t)
{
   input_came();
}

/* The seat is bound at version 1: the later events (frame, axis
 * details) are never sent, and stay without handlers. */
static struct wl_pointer_listener pointer_listener;

static void pointer_listener_fill(void)
{
   pointer_listener.enter = on_ptr_enter;
   pointer_listener.leave = on_ptr_leave;
   pointer_listener.motion = on_motion;
   pointer_listener.button = on_button;
   pointer_listener.axis = on_axis;
}

void _ld_wl_pointer_hidden(uint32_t serial)
{
   if (pointer)
      wl_pointer_set_cursor(pointer, serial, NULL, 0, 0);
}

/* ---- seat ---- */

static void on_capabilities(void *, struct wl_seat *s, uint32_t caps)
{
   if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard) {
      keyboard = wl_seat_get_keyboard(s);
      wl_keyboard_add_listener(keyboard, &keyboard_listener, NULL);
   } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard) {
      wl_keyboard_destroy(keyboard);
      keyboard = NULL;
      f12_down = 0;
   }
   if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer) {
      pointer_listener_fill();
      pointer = wl_seat_get_pointer(s);
      wl_pointer_add_listener(pointer, &pointer_listener, NULL);
   } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && pointer) {
      wl_pointer_destroy(pointer);
      pointer = NULL;
      pointer_surface = NULL;
   }
}

static void on_seat_name(void *, struct wl_seat *, const char *)
{
}

static const struct wl_seat_listener seat_listener = { on_capabilities, on_seat_name };

void _ld_wl_seat_added(uint32_t name, uint32_t version)
{
   if (seat)
      return;
   /* version 1: the pointer's frame and axis-detail events stay unsent */
   (void)version;
   seat = (struct wl_seat *)wl_registry_bind(_ld_wl.registry, name, &wl_seat_interface, 1);
   seat_name = name;
   wl_seat_add_listener(seat, &seat_listener, NULL);
}

void _ld_wl_input_destroy(void)
{
   if (keyboard)
      wl_keyboard_destroy(keyboard);
   if (pointer)
      wl_pointer_destroy(pointer);
   if (seat)
      wl_seat_destroy(seat);
   keyboard = NULL;
   pointer = NULL;
   seat = NULL;
   pointer_surface = NULL;
   f12_down = 0;
   have_reference = 0;
}

int _ld_wl_seat_removed(uint32_t name)
{
   if (!seat || name != seat_name)
      return 0;
   _ld_wl_input_destroy();
   return 1;
}

int outputs_f12_held(void)
{
   return f12_down;
}
