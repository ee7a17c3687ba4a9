/* lumidaisy-test-pointer: a virtual pointer on a wlroots compositor for the
 * tests. "move", "click" or "scroll" repeats that action until the tool
 * is ended (at most 60 s): the headless seat only has a pointer while a
 * virtual one exists, and a client gets its pointer some time after that,
 * so one action alone may reach no one.
 */
#include <wayland-client.h>
#include "wlr-virtual-pointer.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#define BTN_LEFT 0x110
#define REPEATS  600

static struct zwlr_virtual_pointer_manager_v1 *manager;

static void on_global(void *, struct wl_registry *reg, uint32_t name, const char *interface,
                      uint32_t)
{
   if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
      manager = (struct zwlr_virtual_pointer_manager_v1 *)wl_registry_bind(
         reg, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void on_global_remove(void *, struct wl_registry *, uint32_t)
{
}

static const struct wl_registry_listener registry_listener = { on_global, on_global_remove };

static uint32_t now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

int main(int argc, char **argv)
{
   if (argc != 2 || (strcmp(argv[1], "move") && strcmp(argv[1], "click") && strcmp(argv[1], "scroll"))) {
      fprintf(stderr, "usage: lumidaisy-test-pointer move|click|scroll\n");
      return 2;
   }
   struct wl_display *d = wl_display_connect(NULL);
   if (!d) {
      fprintf(stderr, "lumidaisy-test-pointer: no compositor\n");
      return 1;
   }
   struct wl_registry *reg = wl_display_get_registry(d);
   wl_registry_add_listener(reg, &registry_listener, NULL);
   wl_display_roundtrip(d);
   if (!manager) {
      fprintf(stderr, "lumidaisy-test-pointer: no virtual pointer manager\n");
      return 1;
   }
   struct zwlr_virtual_pointer_v1 *ptr =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, NULL);
   wl_display_roundtrip(d);

   for (int i = 0; i < REPEATS; i++) {
      uint32_t t = now_ms();
      if (strcmp(argv[1], "move") == 0) {
         int step = (i % 2) ? -7 : 7;
         zwlr_virtual_pointer_v1_motion(ptr, t, wl_fixed_from_int(step), wl_fixed_from_int(step));
      } else if (strcmp(argv[1], "click") == 0) {
         zwlr_virtual_pointer_v1_button(ptr, t, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
         zwlr_virtual_pointer_v1_frame(ptr);
         zwlr_virtual_pointer_v1_button(ptr, t, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
      } else {
         zwlr_virtual_pointer_v1_axis(ptr, t, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10));
      }
      zwlr_virtual_pointer_v1_frame(ptr);
      if (wl_display_roundtrip(d) < 0)
         return 1;
      /* the injector's own pace between actions */
      struct timespec pause = { 0, 100 * 1000000L };
      nanosleep(&pause, NULL);
   }
   zwlr_virtual_pointer_v1_destroy(ptr);
   wl_display_disconnect(d);
   return 0;
}
