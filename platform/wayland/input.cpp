/* The seat: a key or button press, scroll or pointer movement ends the
 * run. A keyboard or pointer may come and go at any time, or never exist.
 * With $LUMIDAISY_DEBUG set (not empty, not "0") a line on stderr tells
 * when a keyboard comes, gets our focus and goes, and what ended the run.
 */
#include "platform/wayland/outputs.h"
#include "platform/wayland/wl.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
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
static int started;            /* the run has started: a keyboard coming now came later */
static int keyboard_late;      /* the keyboard came after the start */
static int keyboard_entered;   /* it has had our focus */

/* The keys down as the keyboard that was there at the start first got our
 * focus: held from before the run, no press until released. */
#define HELD_MAX 32
static uint32_t held[HELD_MAX];
static int held_count;

/* The pointer's place when it first entered one of our surfaces: the
 * reference that any movement leaves. */
static int have_reference;
static struct wl_surface *ref_surface;
static wl_fixed_t ref_x, ref_y;

/* debugging:
 *  Whether $LUMIDAISY_DEBUG asks for the seat's lines on stderr.
 */
static int debugging(void)
{
   static int on = -1;
   if (on < 0) {
      const char *v = getenv("LUMIDAISY_DEBUG");
      on = v && v[0] && strcmp(v, "0") != 0;
   }
   return on;
}

/* say:
 *  One line about the seat on stderr when debugging.
 */
static void say(const char *fmt, ...)
{
   if (!debugging())
      return;
   char line[256];
   va_list ap;
   va_start(ap, fmt);
   vsnprintf(line, sizeof(line), fmt, ap);
   va_end(ap);
   fprintf(stderr, "lumidaisy: seat: %s\n", line);
}

/* input_came:
 *  An input that ends the run; what tells which (for the debugging line).
 *  F12's state is frozen from the first on.
 */
static void input_came(const char *what)
{
   if (!(wayland.bits & OUTPUTS_INPUT))
      say("the run ends on %s, F12 %s", what, f12_down ? "held" : "not held");
   wayland.bits |= OUTPUTS_INPUT;
}

/* set_f12:
 *  F12 goes down (1) or up (0); once an input has ended the run it stays
 *  as it was then, whatever comes in the same batch (its release, the
 *  focus or the keyboard going).
 */
static void set_f12(int down)
{
   if (!(wayland.bits & OUTPUTS_INPUT))
      f12_down = down;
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

static int is_held(uint32_t key)
{
   for (int i = 0; i < held_count; i++)
      if (held[i] == key)
         return 1;
   return 0;
}

/* on_kb_enter:
 *  Our focus came with keys down. As the keyboard that was there at the
 *  start first gets it, they were held from before the run: no press.
 *  Otherwise a key down that is not one of those was pressed during the
 *  run (on a keyboard that came after the start, or while the focus was
 *  elsewhere), before we could see it: a press.
 */
static void on_kb_enter(void *, struct wl_keyboard *, uint32_t, struct wl_surface *,
                        struct wl_array *keys)
{
   const uint32_t *k = (const uint32_t *)keys->data;
   size_t n = keys->size / sizeof(*k);
   int first_at_start = !keyboard_entered && !keyboard_late, f12 = 0, newly = -1;

   keyboard_entered = 1;
   if (first_at_start)
      held_count = 0;
   for (size_t i = 0; i < n; i++) {
      f12 |= is_f12(k[i]);
      if (first_at_start && held_count < HELD_MAX)
         held[held_count++] = k[i];
      else if (!first_at_start && newly < 0 && !is_held(k[i]))
         newly = (int)i;
   }
   say("keyboard focus came with %d key%s down%s", (int)n, n == 1 ? "" : "s",
       first_at_start && n > 0 ? ", held from before the start" : "");
   set_f12(f12);
   if (newly >= 0) {
      char what[64];
      snprintf(what, sizeof(what), "key %u down as the focus came", k[newly]);
      input_came(what);
   }
}

static void on_kb_leave(void *, struct wl_keyboard *, uint32_t, struct wl_surface *)
{
   say("keyboard focus went");
}

static void on_key(void *, struct wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
   int pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;

   if (is_f12(key))
      set_f12(pressed);
   if (!pressed) {
      for (int i = 0; i < held_count; i++)
         if (held[i] == key)
            held[i] = held[--held_count];
      return;
   }
   char what[64];
   snprintf(what, sizeof(what), "key %u pressed", key);
   input_came(what);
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
      input_came("pointer movement");
}

static struct wl_surface *pointer_surface;

static void on_ptr_enter(void *, struct wl_pointer *, uint32_t serial, struct wl_surface *surface,
                         wl_fixed_t x, wl_fixed_t y)
{
   pointer_surface = surface;
   wayland_pointer_hidden(serial);
   if (wayland_owns_surface(surface))
      pointer_at(surface, x, y);
}

static void on_ptr_leave(void *, struct wl_pointer *, uint32_t, struct wl_surface *)
{
   pointer_surface = NULL;
}

static void on_motion(void *, struct wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
   if (pointer_surface && wayland_owns_surface(pointer_surface))
      pointer_at(pointer_surface, x, y);
}

static void on_button(void *, struct wl_pointer *, uint32_t, uint32_t, uint32_t, uint32_t state)
{
   if (state == WL_POINTER_BUTTON_STATE_PRESSED)
      input_came("a button pressed");
}

static void on_axis(void *, struct wl_pointer *, uint32_t, uint32_t, wl_fixed_t)
{
   input_came("scrolling");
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

void wayland_pointer_hidden(uint32_t serial)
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
      keyboard_late = started;
      keyboard_entered = 0;
      say("a keyboard came%s", started ? " after the start" : "");
   } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard) {
      wl_keyboard_destroy(keyboard);
      keyboard = NULL;
      held_count = 0;   /* no keyboard, no key held */
      set_f12(0);
      say("the keyboard went");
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

void wayland_seat_added(uint32_t name, uint32_t version)
{
   if (seat)
      return;
   /* version 1: the pointer's frame and axis-detail events stay unsent */
   (void)version;
   seat = (struct wl_seat *)wl_registry_bind(wayland.registry, name, &wl_seat_interface, 1);
   seat_name = name;
   wl_seat_add_listener(seat, &seat_listener, NULL);
}

void wayland_input_destroy(void)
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
   started = keyboard_late = keyboard_entered = 0;
   held_count = 0;
   have_reference = 0;
}

void wayland_input_started(void)
{
   started = 1;
}

bool wayland_seat_removed(uint32_t name)
{
   if (!seat || name != seat_name)
      return false;
   wayland_input_destroy();
   return true;
}

/* outputs_f12_held:
 *  F12's state, frozen when the first input came.
 */
bool outputs_f12_held(void)
{
   return f12_down != 0;
}
