/*
 * Starts a headless weston under a 1800-second timeout, with its own runtime folder and a fixed
 * socket name, gives clients the environment to reach it, and takes screenshots with
 * weston-screenshooter, converted to PPM. weston_stop ends it and removes its folder.
 */
#include "tests/support/weston.h"
#include "tests/support/process.h"
#include "tests/support/sway.h"
#include "tests/support/wait.h"

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>

#define WESTON_SOCKET "wayland-weston"

bool weston_start(weston_server *s, int w, int h, std::string *why)
{
   weston_server n;
   n.dir = make_temp_dir();
   n.runtime = n.dir + "/xdg";
   mkdir(n.runtime.c_str(), 0700);

   std::string log = n.dir + "/weston.log";
   // WAYLAND_DISPLAY, WAYLAND_SOCKET and DISPLAY are unset, so none of the test's own values
   // reaches weston; its output goes to weston.log.
   n.pid = spawn_process({ "timeout", "1800", "weston", "--backend=headless-backend.so", "--use-pixman",
                           "--debug", "--idle-time=0", "--socket=" WESTON_SOCKET,
                           "--width=" + std::to_string(w), "--height=" + std::to_string(h) },
                         { "XDG_RUNTIME_DIR=" + n.runtime, "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY" },
                         log.c_str());
   std::string sock = n.runtime + "/" WESTON_SOCKET;
   bool up = wait_for([&](std::string *seen) {
      int code;
      // A weston that has ended stops the wait too, with pid 0 marking the failure; wait_process
      // has already reaped it.
      if (wait_process(n.pid, 0, &code)) {
         *seen = "weston ended with " + std::to_string(code);
         n.pid = 0;
         return true;
      }
      *seen = "no socket yet";
      // Ready means only that the socket file exists.
      return path_exists(sock);
   }, 30000, why);
   if (!up || n.pid == 0) {
      *why += "\n" + read_file(log);
      if (n.pid)
         kill_process(n.pid);
      remove_tree(n.dir);
      return false;
   }
   *s = n;
   return true;
}

void weston_stop(weston_server *s)
{
   int code;

   if (s->pid > 0) {
      kill(s->pid, SIGTERM);
      // After 20 seconds without ending on SIGTERM, weston is killed and reaped.
      if (!wait_process(s->pid, 20000, &code))
         kill_process(s->pid);
   }
   s->pid = 0;
   if (!s->dir.empty())
      remove_tree(s->dir);
   // Cleared, so a second call removes nothing.
   s->dir.clear();
}

std::vector<std::string> weston_env(const weston_server &s)
{
   return { "XDG_RUNTIME_DIR=" + s.runtime, "WAYLAND_DISPLAY=" WESTON_SOCKET, "DISPLAY" };
}

bool weston_grab(const weston_server &s, int *w, int *h, std::vector<uint32_t> *pixels)
{
   std::string shots = s.dir + "/shots";
   // Emptied first, so the single file found afterwards is this screenshot; any other count of
   // files fails.
   remove_tree(shots);
   mkdir(shots.c_str(), 0700);
   /* the screenshooter writes into its current folder */
   if (run_process({ "sh", "-c", "cd \"$0\" && exec weston-screenshooter", shots }, weston_env(s),
                   20000) != 0)
      return false;
   std::vector<std::string> names = list_folder(shots);
   if (names.size() != 1)
      return false;
   std::string ppm = s.dir + "/grab.ppm";
   // convert rewrites the screenshot as a binary PPM, which read_ppm_file can read.
   if (run_process({ "convert", shots + "/" + names[0], "ppm:" + ppm }, {}, 20000) != 0)
      return false;
   return read_ppm_file(ppm, w, h, pixels);
}
