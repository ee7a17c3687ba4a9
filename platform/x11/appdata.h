/* The per-user application-data folder and folder creation. No X11 here. */
#ifndef LUMIDAISY_APPDATA_H
#define LUMIDAISY_APPDATA_H

#include "platform/x11/win_types.h"

/* app_data_folder:
 *  The per-user application-data folder: $APPDATA when set and not empty;
 *  else $XDG_CONFIG_HOME when it is an absolute path; else "$HOME/.config"
 *  when HOME is set and not empty; else NULL (no such folder). Either
 *  fallback is created (one level, mode 0700) when it is missing. The
 *  result is valid until the next call.
 */
const char *app_data_folder(void);

/* CreateDirectoryA:
 *  Creates the last level of path with mode 0777 (the umask applies); the
 *  levels above it must exist. Non-zero on success, 0 on failure (folder
 *  exists already, parent missing, not writable). security is unused.
 */
BOOL CreateDirectoryA(LPCSTR path, void *security);

#endif
