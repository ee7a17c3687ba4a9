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

/* Services of the platform beyond Win32. */

/* app_data_folder: the per-user application-data folder (%APPDATA% on
 * Windows when set and not empty); NULL when there is none. */
const char *app_data_folder(void);

/* install_timer_without_hardware: the library's timer, also after a start
 * without hardware (SYSTEM_NONE); 0 on success. */
int install_timer_without_hardware(void);

/* path_entry_state: 0 when path names no entry, 1 when it does, -1 when
 * that cannot be told. */
int path_entry_state(const char *path);

/* process_id: the calling process's id, for seeding. */
unsigned process_id(void);

/* The separator between a folder and a name in the program's paths. */
#ifdef _WIN32
#define PATH_SEPARATOR "\\"
#else
#define PATH_SEPARATOR "/"
#endif

#endif
