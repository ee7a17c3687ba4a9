/* The Linux program's presenters: Wayland first, where a compositor
 * answers, then X11. A build without Wayland's libraries has X11 alone.
 */
#include "platform/present.h"

extern const presenter x11_presenter;
#ifdef LUMIDAISY_WAYLAND
extern const presenter wayland_presenter;
#endif

const presenter *const presenters[] = {
#ifdef LUMIDAISY_WAYLAND
   &wayland_presenter,
#endif
   &x11_presenter,
   NULL,
};
