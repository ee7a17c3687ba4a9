/* A private headless sway for tests, run in a user namespace (sway will
 * not run as root), with its own runtime folder, and a sway nested in it
 * whose outputs can really go; reading their outputs back with grim and
 * get_outputs.
 */
#ifndef LUMIDAISY_TEST_SWAY_H
#define LUMIDAISY_TEST_SWAY_H

#include <stdint.h>
#include <sys/types.h>
#include <string>
#include <vector>

struct sway_server {
   pid_t pid = 0;
   std::string dir;          /* a temporary folder: config, log, runtime folder */
   std::string runtime;      /* its XDG_RUNTIME_DIR */
   std::string socket;       /* the Wayland socket's name in runtime */
};

/* sway_start:
 *  Starts headless sway with one output per entry of sizes ("1024x768"),
 *  HEADLESS-1, HEADLESS-2 ... placed left to right, and waits until its
 *  Wayland and IPC sockets exist. False with the reason in *why.
 */
bool sway_start(sway_server *s, const std::vector<std::string> &sizes, std::string *why);

/* sway_start_nested:
 *  Starts sway on its wayland backend as a client of outer: one output per
 *  output of outer, WL-1, WL-2 ..., each a window alone on the outer
 *  output of the same rank and of its size, placed left to right. Closing
 *  such a window in outer really removes its output, as nothing can for
 *  a headless output here. Waits until get_outputs lists them at those
 *  sizes. False with the reason in *why.
 */
bool sway_start_nested(sway_server *s, const sway_server &outer, std::string *why);

/* sway_outputs:
 *  The active outputs as get_outputs lists them, one "NAME WxH" line each
 *  (the current mode), in its order; empty when sway does not answer.
 */
std::string sway_outputs(const sway_server &s);

/* sway_stop:
 *  Ends sway (SIGTERM, SIGKILL after a generous deadline), reaps it and
 *  removes its folder.
 */
void sway_stop(sway_server *s);

/* sway_env:
 *  The environment a client of this sway needs (no X display).
 */
std::vector<std::string> sway_env(const sway_server &s);

/* sway_run:
 *  Runs a client (grim, wtype, swaymsg ...) against this sway; its exit
 *  code, -1 after timeout_ms.
 */
int sway_run(const sway_server &s, const std::vector<std::string> &argv, int timeout_ms,
             std::string *output = nullptr);

/* sway_grab:
 *  The output named (all of the layout when empty) as 0xRRGGBB pixels,
 *  read with grim. False when it cannot be read.
 */
bool sway_grab(const sway_server &s, const std::string &output, int *w, int *h,
               std::vector<uint32_t> *pixels);

/* sway_grab_box:
 *  The w x h box at (x, y) of the layout (logical units; pixels on an
 *  output of scale 1) as 0xRRGGBB pixels, read with grim: cheaper than a
 *  whole output where outputs are huge. False when it cannot be read.
 */
bool sway_grab_box(const sway_server &s, int x, int y, int w, int h,
                   std::vector<uint32_t> *pixels);

/* read_ppm_file:
 *  A binary PPM (P6, maxval 255) as 0xRRGGBB pixels; false when it is not
 *  one.
 */
bool read_ppm_file(const std::string &path, int *w, int *h, std::vector<uint32_t> *pixels);

/* sway_pause:
 *  Stops sway itself (SIGSTOP; not the wrappers that started it) and
 *  waits until it is stopped, or resumes it (SIGCONT) when paused is
 *  false. False when sway cannot be found or does not stop.
 */
bool sway_pause(const sway_server &s, bool paused);

/* sway_paused:
 *  Whether sway itself is stopped right now.
 */
bool sway_paused(const sway_server &s);

/* sway_log:
 *  What sway has written so far, for failure messages.
 */
std::string sway_log(const sway_server &s);

#endif
