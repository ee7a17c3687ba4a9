/* What the cycling costs while it runs: the full-screen saver on a private
 * Xvfb of 1920x1080 or 3840x2160, at speed 25, 100 and 400, without and
 * with smooth (Args: width, height, speed, smooth), measured once its scene
 * shows, over one second per iteration:
 *  - "cpu_share": the saver's CPU time as a share of one core (all its
 *    threads: the library's input thread with its own connection too);
 *  - "server_share": the X server's, alike;
 *  - "fps": the frames it draws a second, counted as its main thread's
 *    writes to the X server (a frame is one: the picture, and the wait
 *    until the server has read it; nothing else is written while it
 *    cycles);
 *  - "frame_ms": the main thread's CPU time per frame drawn, in ms;
 *  - "x_plain": frame_ms next to the same size and speed without smooth,
 *    measured just before in the same run (1 for those).
 * The goal: a blended frame costs no more than a plain step, no more than
 * 60 frames a second, and no frame where no colour changed.
 */
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

/* A private X server per size, kept for the whole run. */
struct screen_server {
   int w, h;
   xvfb_server server;
   Display *dpy;
};

std::vector<screen_server> servers;
std::string tmp;
std::map<std::tuple<int, int, int>, double> plain_frame;   /* frame_ms by w, h, speed */

screen_server *server_for(int w, int h)
{
   for (screen_server &s : servers)
      if (s.w == w && s.h == h)
         return &s;
   char size[64];
   snprintf(size, sizeof(size), "%dx%dx24", w, h);
   screen_server s = { w, h, {}, nullptr };
   if (!x_server_start(&s.server, { "Xvfb", "-br", "-screen", "0", size, "-nolisten", "tcp", "-noreset" }))
      return nullptr;
   s.dpy = XOpenDisplay(s.server.display.c_str());
   if (!s.dpy) {
      xvfb_stop(&s.server);
      return nullptr;
   }
   servers.push_back(s);
   return &servers.back();
}

/* colours_in_middle_row:
 *  How many colours the screen's middle row holds, up to 3; -1 when it
 *  cannot be read. The waiting text's screen never has more than two.
 */
int colours_in_middle_row(const screen_server &s)
{
   XImage *img = XGetImage(s.dpy, DefaultRootWindow(s.dpy), 0, s.h / 2, (unsigned)s.w, 1,
                           AllPlanes, ZPixmap);
   if (!img)
      return -1;
   std::set<unsigned long> colours;
   for (int x = 0; x < s.w && colours.size() < 3; x++)
      colours.insert(XGetPixel(img, x, 0));
   XDestroyImage(img);
   return (int)colours.size();
}

/* syscw:
 *  The write calls so far of /proc/<where>, a process ("123") or one of
 *  its threads ("123/task/124"); -1 when unreadable.
 */
long long syscw(const std::string &where)
{
   std::string io = read_file("/proc/" + where + "/io");
   size_t at = io.find("syscw: ");
   return at == std::string::npos ? -1 : atoll(io.c_str() + at + 7);
}

/* cpu_s:
 *  The CPU time so far of the thread /proc/<where> ("123/task/124"), in
 *  seconds (from its schedstat, in ns); -1 when unreadable.
 */
double cpu_s(const std::string &where)
{
   std::string stat = read_file("/proc/" + where + "/schedstat");
   return stat.empty() ? -1 : (double)atoll(stat.c_str()) * 1e-9;
}

/* process_cpu_s:
 *  The CPU time so far of every thread of pid, in seconds; -1 when
 *  unreadable.
 */
double process_cpu_s(pid_t pid)
{
   long long ns = process_run_ns(pid);
   return ns < 0 ? -1 : (double)ns * 1e-9;
}

double wall_s(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_CpuShare(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1);
   int speed = (int)state.range(2), smooth = (int)state.range(3);
   screen_server *s = server_for(w, h);
   if (!s) {
      state.SkipWithError("no Xvfb");
      return;
   }
   if (tmp.empty())
      tmp = make_temp_dir();
   std::string appdata = tmp + "/appdata";
   mkdir(appdata.c_str(), 0755);
   mkdir((appdata + "/Quillomar Software").c_str(), 0755);
   write_file(appdata + "/Quillomar Software/Lumidaisy.ini",
              "[settings]\nspeed = " + std::to_string(speed) + "\nsmooth = " +
              std::to_string(smooth) + "\n");
   /* the lock beside the settings: no other full-screen run of the user's
    * stops this one */
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "/s" },
                             { "DISPLAY=" + s->server.display, "APPDATA=" + appdata, "XDG_RUNTIME_DIR" },
                             (tmp + "/saver.log").c_str());
   bool shown = false;
   for (double t0 = wall_s(); wall_s() - t0 < 120 && !shown && process_running(pid);)
      shown = colours_in_middle_row(*s) >= 3 || (usleep(20000), false);
   if (!shown) {
      state.SkipWithError(("the saver never showed its scene: " + read_file(tmp + "/saver.log")).c_str());
      kill_process(pid);
      return;
   }
   usleep(500000);   /* past the scene's first showing */

   double saver = 0, main_thread = 0, server = 0, frames = 0, seconds = 0;
   const std::string all = std::to_string(pid), main = all + "/task/" + all;
   for (auto _ : state) {
      double c0 = process_cpu_s(pid), m0 = cpu_s(main), x0 = process_cpu_s(s->server.pid);
      long long w0 = syscw(main);
      double t0 = wall_s();
      sleep(1);   /* the measuring window itself */
      double c1 = process_cpu_s(pid), m1 = cpu_s(main), x1 = process_cpu_s(s->server.pid);
      long long w1 = syscw(main);
      double t1 = wall_s();
      if (c0 < 0 || c1 < 0 || m0 < 0 || m1 < 0 || x0 < 0 || x1 < 0 || w0 < 0 || w1 < 0) {
         state.SkipWithError("the saver or the server cannot be measured");
         break;
      }
      saver += c1 - c0;
      main_thread += m1 - m0;
      server += x1 - x0;
      frames += (double)(w1 - w0);
      seconds += t1 - t0;
      state.SetIterationTime(t1 - t0);
   }
   kill(pid, SIGTERM);
   int code;
   if (!wait_process(pid, 30000, &code))
      kill_process(pid);
   if (seconds <= 0)
      return;

   double frame_ms = frames > 0 ? main_thread * 1e3 / frames : 0;
   state.counters["cpu_share"] = saver / seconds;
   state.counters["server_share"] = server / seconds;
   state.counters["fps"] = frames / seconds;
   state.counters["frame_ms"] = frame_ms;
   if (!smooth)
      plain_frame[std::make_tuple(w, h, speed)] = frame_ms;
   auto plain = plain_frame.find(std::make_tuple(w, h, speed));
   if (plain != plain_frame.end() && plain->second > 0)
      state.counters["x_plain"] = frame_ms / plain->second;
   state.SetLabel(std::string("speed ") + std::to_string(speed) + (smooth ? ", smooth" : ""));
}

void sizes_speeds_smooth(benchmark::internal::Benchmark *b)
{
   for (int size = 0; size < 2; size++)
      for (int speed : { 25, 100, 400 })
         for (int smooth = 0; smooth < 2; smooth++)
            b->Args({ size ? 3840 : 1920, size ? 2160 : 1080, speed, smooth });
}

}  // namespace

BENCHMARK(BM_CpuShare)->Apply(sizes_speeds_smooth)->UseManualTime()->Iterations(4)
   ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   for (screen_server &s : servers) {
      XCloseDisplay(s.dpy);
      xvfb_stop(&s.server);
   }
   if (!tmp.empty())
      remove_tree(tmp);
   return 0;
}
