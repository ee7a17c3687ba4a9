/* The named mutex: a per-user, single-holder lock that the kernel drops
 * when the holding process ends.
 */
#ifndef LUMIDAISY_MUTEX_H
#define LUMIDAISY_MUTEX_H

#include "platform/x11/win_types.h"

/* CreateMutexA:
 *  Takes the calling user's lock called name (attributes are ignored; the
 *  lock is always owned on success). When another process of the same user
 *  already holds it, returns a handle that owns nothing and GetLastError
 *  reports ERROR_ALREADY_EXISTS. NULL when no lock can be made at all.
 */
HANDLE CreateMutexA(void *attributes, BOOL initial_owner, LPCSTR name);

/* GetLastError:
 *  ERROR_ALREADY_EXISTS after CreateMutexA met a holder, else 0.
 */
DWORD GetLastError(void);

/* ReleaseMutex:
 *  Gives the lock up. TRUE when the handle owned it.
 */
BOOL ReleaseMutex(HANDLE mutex);

#endif
