/* The seat: a key or button press, scroll or pointer movement ends the
 * run. A keyboard or pointer may come and go at any time, or never exist.
 */
#include "platform/wayland/outputs.h"
#include "platform/wayland/wl.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

/* The keys that give F12 in the keyboard's keymap (evdev codes; a virtual
 * keyboard brings a keymap of its own, with codes of its choosing). */
#define F12_CODES_MAX 8
static uint32_t f12_codes[F12_CODES_MAX];
static int f12_count;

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

/* note_f12:
 *  Records key if its first level in the first layout is F12.
 */
static void note_f12(struct xkb_keymap *map, xkb_keycode_t key, void *)
{
   const xkb_keysym_t *syms;
   int n = xkb_keymap_key_get_syms_by_level(map, key, 0, 0, &syms);

   for (int i = 0; i < n; i++)
      if (syms[i] == XKB_KEY_F12 && f12_count < F12_CODES_MAX && key >= 8)
         f12_codes[f12_count++] = key - 8;
}

/* on_keymap:
 *  Learns which keys are F12 from the keyboard's keymap; without a
 *  readable one, the usual evdev code.
 */
static void on_keymap(void *, struct wl_keyboard *, uint32_t format, int32_t fd, uint32_t size)
{
   f12_count = 0;
   if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
      char *text = (char *)mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (text != MAP_FAILED) {
         struct xkb_context *ctx = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
         struct xkb_keymap *map = ctx ? xkb_keymap_new_from_buffer(ctx, text, strnlen(text, size),
                                                                   XKB_KEYMAP_FORMAT_TEXT_V1,
                                                                   XKB_KEYMAP_COMPILE_NO_FLAGS)
                                      : NULL;
         if (map) {
            xkb_keymap_key_for_each(map, note_f12, NULL);
            xkb_keymap_unref(map);
         }
         if (ctx)
            xkb_context_unref(ctx);
         munmap(text, size);
      }
   }
   if (f12_count == 0)
      f12_codes[f12_count++] = 88;   /* KEY_F12 */
   close(fd);
}

static int is_f12(uint32_t key)
{
   for (int i = 0; i < f12_count; i++)
      if (f12_codes[i] == key)
         return 1;
   return 0;
}

static void on_kb_enter(void *, struct wl_keyboard *, uint32_t, struct wl_surface *,
                        struct wl_array *keys)
{
   /* keys already down when the focus came are held, not pressed */
   const uint32_t *k = (const uint32_t *)keys->data;
   f12_down = 0;
   for (size_t i = 0; i < keys->size / sizeof(*k); i++)
      if (is_f12(k[i]))
         f12_down = 1;
}

static void on_kb_leave(void *, struct wl_keyboard *, uint32_t, struct wl_surface *)
{
}

static void on_key(void *, struct wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
   int pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;

   /* once the run is ending, F12 stays as it was at that moment: its
    * release may arrive in the same batch as the press that ended it */
   if (_ld_wl.bits & OUTPUTS_INPUT)
      return;
   if (is_f12(key))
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

/* outputs_f12_held:
 *  F12's state, frozen when the first input came.
 */
int outputs_f12_held(void)
{
   return f12_down;
}
