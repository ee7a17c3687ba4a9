/* A private X server for tests: Xvfb on a free display number, and reading
 * pixels back from it.
 */
#ifndef LUMIDAISY_TEST_XVFB_H
#define LUMIDAISY_TEST_XVFB_H

#include <stdint.h>
#include <sys/types.h>
#include <string>
#include <vector>

struct xvfb_server {
   pid_t pid;
   std::string display;   /* ":N" */
};

/* x_auth_file:
 *  The X authorization file of this test process, which holds one cookie
 *  for each server it started (each server accepts only its own). Made at
 *  the first call in a private folder, named by XAUTHORITY in the process's
 *  environment (so its children use it too), removed at exit.
 */
std::string x_auth_file(void);

/* Starts Xvfb with one screen of w x h at the given depth and waits until it
 * accepts connections. Returns false (with *server untouched) on failure.
 */
bool xvfb_start(xvfb_server *server, int w = 1024, int h = 768, int depth = 24);

/* Starts the X server program args[0] (Xvfb, Xephyr) with the other
 * arguments, -auth with a cookie of its own and -displayfd, on a free
 * display number, with DISPLAY set to
 * host when that is not empty (a nested server's host), and waits until it
 * accepts connections. Returns false (with *server untouched) on failure.
 */
bool x_server_start(xvfb_server *server, const std::vector<std::string> &args,
                    const std::string &host = "");

/* Starts Xephyr with args (screens, +xinerama ...) as a window on the
 * display outer, on a free display number, and waits until it accepts
 * connections. Stop it with xvfb_stop.
 */
bool xephyr_start(xvfb_server *server, const std::string &outer, const std::vector<std::string> &args);

/* xdotool_run:
 *  Runs xdotool with args on display; its exit code, -1 after 20 s.
 */
int xdotool_run(const std::string &display, const std::vector<std::string> &args);

/* Stops the server and reaps it. */
void xvfb_stop(xvfb_server *server);

/* Reads a rectangle of the root window (or of window win when non-zero) as
 * 0xRRGGBB pixels, row by row. Returns false when the display or window
 * cannot be read.
 */
bool x_grab(const std::string &display, unsigned long win, int x, int y, int w, int h,
            std::vector<uint32_t> *pixels);

/* Size and parent of a window; false when it does not exist. */
bool x_window_geometry(const std::string &display, unsigned long win,
                       int *w, int *h, unsigned long *parent);

/* x_foreign_window:
 *  A plain window of another client on display, at (x, y), w x h, named
 *  title (none when NULL): a child process of the caller makes it, maps
 *  it and then only waits, until killed. Its id through *win (0 when it
 *  could not be made); returns the client's process, -1 when none. */
pid_t x_foreign_window(const std::string &display, int x, int y, int w, int h,
                       const char *title, unsigned long *win);

/* Every window below root (depth first) whose WM_NAME equals name. */
std::vector<unsigned long> x_find_windows(const std::string &display, const std::string &name);

/* Waits up to timeout_ms for a window named name to be mapped; 0 if none. */
unsigned long x_wait_window(const std::string &display, const std::string &name, int timeout_ms);

/* Gives the keyboard to whichever window is under the pointer, as on a
 * fresh server: after a focused window goes, the focus may be left on
 * nothing, and keys then reach no one. Waits (up to timeout_ms) until the
 * server says so; false when it does not. */
bool x_focus_pointer_root(const std::string &display, int timeout_ms = 30000);

/* x_focus_within:
 *  Whether the keyboard focus is on win or a window inside it, or follows
 *  the pointer (PointerRoot); *focus (when given) is where it is, None
 *  (0) when on nothing.
 */
bool x_focus_within(const std::string &display, unsigned long win, unsigned long *focus = nullptr);

/* x_give_focus:
 *  Gives the keyboard focus to window win (or PointerRoot) and waits (up to timeout_ms)
 *  until the server says win has it; false with what has it in *seen.
 */
bool x_give_focus(const std::string &display, unsigned long win, int timeout_ms,
                  std::string *seen = nullptr);

/* What a window manager's close button does: WM_DELETE_WINDOW to win. */
void x_send_close(const std::string &display, unsigned long win);

/* x_shown_colour:
 *  The 0xRRGGBB a raw palette entry (bytes r, g, b) shows as on a
 *  true-colour screen: each byte read as signed and clamped to 0..63, as
 *  the program does before uploading, then widened to 0..255 as the
 *  graphics library does, (c << 2) | (c >> 4).
 */
uint32_t x_shown_colour(const unsigned char *entry);

#endif
