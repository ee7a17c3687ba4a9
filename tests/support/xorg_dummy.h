/* Several monitors for tests: Xorg with the dummy video driver, whose
 * outputs RandR can lay out like real monitors, and a Wine prefix that
 * sees them as the system's monitors.
 */
#ifndef LUMIDAISY_TEST_XORG_DUMMY_H
#define LUMIDAISY_TEST_XORG_DUMMY_H

#include "tests/support/wine.h"
#include "tests/support/xvfb.h"

#include <string>
#include <vector>

struct xorg_dummy {
   xvfb_server server;
   std::string dir;   /* the config and the log, removed by xorg_dummy_stop */
};

/* One output's place on the screen: its mode w x h at (x, y). */
struct dummy_output {
   int x, y, w, h;
};

/* xorg_dummy_start:
 *  Starts Xorg with the dummy driver on a free display number, its config
 *  and log in a fresh temporary folder, without taking a virtual terminal,
 *  and waits until it accepts connections. False, with the server's log in
 *  *log, when it does not start.
 */
bool xorg_dummy_start(xorg_dummy *x, std::string *log);

/* xorg_dummy_stop:
 *  Stops the server and removes its folder.
 */
void xorg_dummy_stop(xorg_dummy *x);

/* xorg_dummy_layout:
 *  Shows outputs[i] on DUMMYi (the first one primary), turns the others
 *  off, and sizes the screen to hold them all; waits until RandR reports
 *  that many monitors. False, with xrandr's words in *log, otherwise.
 */
bool xorg_dummy_layout(const std::string &display, const std::vector<dummy_output> &outputs,
                       std::string *log);

/* wine_prefix_create_plain:
 *  wine_prefix_create, then without Wine's virtual desktop (which always
 *  reports one monitor) and with windows unmanaged (Managed = N), so that
 *  they map and unmap at once without a window manager.
 */
bool wine_prefix_create_plain(const std::string &path, std::string *log);

/* x_focus_name:
 *  The WM_NAME of the window that holds the keyboard focus (the focus
 *  window, or while the focus follows the pointer the top-level window
 *  under it; else its nearest ancestor with a name); empty when there is
 *  none.
 */
std::string x_focus_name(const std::string &display);

#endif
