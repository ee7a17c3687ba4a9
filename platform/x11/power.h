/* The DPMS power level of the X server's monitors, read apart from the
 * files that see the Win32 subset (DPMS's header has a BOOL of its own).
 * Only platform/ includes this header.
 */
#ifndef LUMIDAISY_X11_POWER_H
#define LUMIDAISY_X11_POWER_H

#include <X11/Xlib.h>

/* x11_power_readable:
 *  Whether the server has the DPMS extension and its monitors can be
 *  powered down.
 */
bool x11_power_readable(Display *display);

/* x11_power_off:
 *  1 when DPMS is enabled and the power level is not On (standby,
 *  suspend, off), 0 when it is On or DPMS is disabled, -1 when it cannot
 *  be read: a reading that failed tells nothing, and the caller keeps what
 *  it knew. One round trip; it changes nothing.
 */
int x11_power_off(Display *display);

/* x11_library_rest:
 *  With resting non-zero, parks the library's background thread, which
 *  its X11 system driver starts (the full-screen saver's): awake, it runs
 *  a thousand times a second and asks the X server for its window's
 *  events a hundred times. With resting zero, lets it run again; call
 *  that before the library is used again or closed. Nothing where the
 *  library runs without a system driver (the host modes), or when it is
 *  already so.
 */
void x11_library_rest(int resting);

#endif
