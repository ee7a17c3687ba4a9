/* The Win32 subset the program is written against. On Windows it is the
 * system's own; elsewhere it is the platform layer's implementation of the
 * same names.
 */
#ifndef LUMIDAISY_WINAPI_H
#define LUMIDAISY_WINAPI_H

#include <allegro.h>

#ifdef _WIN32
#include <winalleg.h>
#else
#include "platform/x11/win_types.h"
#include "platform/x11/active_window.h"
#include "platform/x11/allegro_timer.h"
#include "platform/x11/appdata.h"
#include "platform/x11/gdi.h"
#include "platform/x11/mutex.h"
#include "platform/x11/window.h"
#include "platform/x11/dialog/dialog.h"
#endif

#endif
