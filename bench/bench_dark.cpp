/* The cost of a dark display on X11: the saver on a private Xvfb of the
 * given size, its CPU time and the X server's as shares of one core,
 * first lit for a while, then with the server's screen saver on (`xset s
 * activate`) for as long, in the same run:
 *  - DarkCpuShare/W/H/0: the full-screen saver (/s);
 *  - DarkCpuShare/W/H/1: the host mode on the root window (--root).
 * Counters: lit_saver, lit_server, dark_saver, dark_server (shares of a
 * core, from the scheduler's nanosecond run times of every thread). The
 * goal: dark_saver at most 0.001 (0.1% of a core), and dark_server no
 * more than the same server shows with no client drawing
 * (idle_server, measured before the saver starts).
 */
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

const int PHASE_MS = 5000;   /* each measured phase */

double now_s(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return ts.tv_sec + ts.tv_nsec * 1e-9;
}

/* share:
 *  The CPU share of a core that saver and server take over ms
 *  milliseconds, into *saver and *server.
 */
void share(pid_t saver, pid_t server, int ms, double *saver_share, double *server_share)
{
   long long s0 = saver > 0 ? process_run_ns(saver) : 0, x0 = process_run_ns(server);
   double t0 = now_s();
   usleep((useconds_t)ms * 1000);
   long long s1 = saver > 0 ? process_run_ns(saver) : 0, x1 = process_run_ns(server);
   double t = now_s() - t0;
   *saver_share = (double)(s1 - s0) * 1e-9 / t;
   *server_share = (double)(x1 - x0) * 1e-9 / t;
}

/* colours_on_row: how many colours (up to 3) the root shows on row y. */
int colours_on_row(Display *d, int w, int y, unsigned long *first)
{
   XImage *img = XGetImage(d, DefaultRootWindow(d), 0, y, (unsigned)w, 1, AllPlanes, ZPixmap);
   if (!img)
      return -1;
   std::set<unsigned long> colours;
   for (int x = 0; x < w && colours.size() < 3; x++)
      colours.insert(XGetPixel(img, x, 0));
   *first = XGetPixel(img, 0, 0);
   XDestroyImage(img);
   return (int)colours.size();
}

/* cycling: waits until the middle row holds the scene (three colours or
 * more) and then changes. */
bool cycling(Display *d, int w, int h)
{
   unsigned long seen = 0, now = 0;
   bool scene = false;
   for (double t0 = now_s(); now_s() - t0 < 120;) {
      int n = colours_on_row(d, w, h / 2, &now);
      if (n >= 3 && !scene) {
         scene = true;
         seen = now;
      }
      else if (n >= 3 && now != seen)
         return true;
      usleep(20000);
   }
   return false;
}

int xset(const std::string &display, const std::vector<std::string> &args)
{
   std::vector<std::string> argv = { "xset" };
   argv.insert(argv.end(), args.begin(), args.end());
   return run_process(argv, { "DISPLAY=" + display }, 20000);
}

void BM_DarkCpuShare(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1), host = (int)state.range(2);
   char size[64];
   snprintf(size, sizeof(size), "%dx%dx24", w, h);
   xvfb_server server;
   if (!x_server_start(&server, { "Xvfb", "-br", "-screen", "0", size, "-nolisten", "tcp", "-noreset" })) {
      state.SkipWithError("no Xvfb");
      return;
   }
   Display *d = XOpenDisplay(server.display.c_str());
   std::string tmp = make_temp_dir(), appdata = tmp + "/appdata";
   mkdir(appdata.c_str(), 0755);
   double idle_saver, idle_server;
   share(0, server.pid, PHASE_MS, &idle_saver, &idle_server);

   pid_t saver = spawn_process({ LUMIDAISY_BIN, host ? "--root" : "/s" },
                               { "DISPLAY=" + server.display, "APPDATA=" + appdata,
                                 "XSCREENSAVER_WINDOW", "XDG_RUNTIME_DIR" },
                               (tmp + "/saver.log").c_str());
   double lit_saver = 0, lit_server = 0, dark_saver = 0, dark_server = 0;
   if (!d || !cycling(d, w, h))
      state.SkipWithError("the saver never showed a cycling scene");
   else {
      for (auto _ : state) {
         if (xset(server.display, { "s", "reset" }) != 0) {
            state.SkipWithError("xset s reset failed");
            break;
         }
         share(saver, server.pid, PHASE_MS, &lit_saver, &lit_server);
         if (xset(server.display, { "s", "activate" }) != 0) {
            state.SkipWithError("xset s activate failed");
            break;
         }
         usleep(500000);   /* the saver hears of it */
         share(saver, server.pid, PHASE_MS, &dark_saver, &dark_server);
         state.SetIterationTime(2.0 * PHASE_MS / 1000);
      }
      state.counters["idle_server"] = idle_server;
      state.counters["lit_saver"] = lit_saver;
      state.counters["lit_server"] = lit_server;
      state.counters["dark_saver"] = dark_saver;
      state.counters["dark_server"] = dark_server;
      state.SetLabel(host ? "--root" : "/s");
   }
   kill(saver, SIGTERM);
   int code;
   if (!wait_process(saver, 20000, &code))
      kill_process(saver);
   if (d)
      XCloseDisplay(d);
   xvfb_stop(&server);
   remove_tree(tmp);
}

}  // namespace

BENCHMARK(BM_DarkCpuShare)
   ->Args({ 1920, 1080, 0 })->Args({ 3840, 2160, 0 })->Args({ 1920, 1080, 1 })->Args({ 3840, 2160, 1 })
   ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
