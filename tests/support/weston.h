/* A private headless weston for tests (it runs as root, has no layer
 * shell and no input devices), with its own runtime folder; and reading
 * its output back with weston-screenshooter.
 */
#ifndef LUMIDAISY_TEST_WESTON_H
#define LUMIDAISY_TEST_WESTON_H

#include <stdint.h>
#include <sys/types.h>
#include <string>
#include <vector>

struct weston_server {
   pid_t pid = 0;
   std::string dir;          /* a temporary folder: log, screenshots, runtime folder */
   std::string runtime;      /* its XDG_RUNTIME_DIR */
};

/* weston_start:
 *  Starts headless weston with one w x h output and its screenshot
 *  protocol, and waits until its socket exists. False with the reason in
 *  *why.
 */
bool weston_start(weston_server *s, int w, int h, std::string *why);

/* weston_stop:
 *  Ends weston, reaps it and removes its folder.
 */
void weston_stop(weston_server *s);

/* weston_env:
 *  The environment a client of this weston needs (no X display).
 */
std::vector<std::string> weston_env(const weston_server &s);

/* weston_grab:
 *  The output as 0xRRGGBB pixels; false when it cannot be read.
 */
bool weston_grab(const weston_server &s, int *w, int *h, std::vector<uint32_t> *pixels);

#endif
