/* Whole processes, timed on the wall clock from start:
 *  - first_frame: the full-screen saver on a private Xvfb of the given size,
 *    from its start until the screen shows the scene (three sampled rows
 *    across the screen each hold at least three colours: the "Generating"
 *    screen never has more than two, the text and its background);
 *  - first_frame_two_heads: the same on two heads of that size side by
 *    side (Xephyr with Xinerama, inside an Xvfb);
 *  - render: lumidaisy-render of the given size to a file, to its exit.
 * Each is timed next to the same measurement for Rectangles in the same run,
 * so "x_rectangles" is the ratio; the times themselves are in ms.
 *  - first_frame_vs_render: per style, the first frame next to the render
 *    tool's whole run of the same style and size, alternating (the render
 *    tool is seeded; the saver seeds itself from the clock, which changes
 *    what the random styles draw, not how much);
 *    "x_render" is the median of the pairs' ratios, "ms" and "render_ms"
 *    the medians of the two times. The goal: x_render at most 1.1 for the
 *    default style (Outward Streaks) and at most 1.2 for every style at
 *    3840x2160, the screen's bring-up hidden behind the build.
 */
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const char *style_names[] = { "Circles", "Rectangles", "Squares", "Tubes",
                              "Hallway", "Moire Pattern", "Outward Streaks", "Random Noise" };
const int RECTANGLES = 1;

double wall_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

/* A private X server per size and head count, kept for the whole run:
 * Xvfb, or Xephyr with two heads inside an Xvfb (host). */
struct screen_server {
   int w, h, heads;   /* each head w x h, side by side */
   int screen_w;      /* the whole screen's width */
   xvfb_server server, host;
   Display *dpy;
};

std::vector<screen_server> servers;
std::string tmp;

/* start_two_heads:
 *  Xephyr with heads w x h at (0, 0) and (w, 0), inside an Xvfb with room
 *  beside them for the host's pointer, which is put there so that it sends
 *  the nested server no motion.
 */
bool start_two_heads(screen_server *s)
{
   char host_size[64], head0[64], head1[64];
   snprintf(host_size, sizeof(host_size), "%dx%dx24", 2 * s->w + 16, s->h + 16);
   snprintf(head0, sizeof(head0), "%dx%d+0+0", s->w, s->h);
   snprintf(head1, sizeof(head1), "%dx%d+%d+0", s->w, s->h, s->w);
   if (!x_server_start(&s->host, { "Xvfb", "-screen", "0", host_size, "-nolisten", "tcp", "-noreset" }))
      return false;
   if (!x_server_start(&s->server, { "Xephyr", "+xinerama", "-br", "-screen", head0, "-screen", head1,
                                     "-nolisten", "tcp", "-noreset" },
                       s->host.display)) {
      xvfb_stop(&s->host);
      return false;
   }
   run_process({ "xdotool", "mousemove", std::to_string(2 * s->w + 8), std::to_string(s->h + 8) },
               { "DISPLAY=" + s->host.display }, 20000);
   return true;
}

screen_server *server_for(int w, int h, int heads)
{
   for (screen_server &s : servers)
      if (s.w == w && s.h == h && s.heads == heads)
         return &s;
   char size[64];
   snprintf(size, sizeof(size), "%dx%dx24", w, h);
   screen_server s = { w, h, heads, w * heads, {}, {}, nullptr };
   if (heads == 2) {
      if (!start_two_heads(&s))
         return nullptr;
   }
   else if (!x_server_start(&s.server, { "Xvfb", "-br", "-screen", "0", size, "-nolisten", "tcp", "-noreset" }))
      return nullptr;
   s.dpy = XOpenDisplay(s.server.display.c_str());
   if (!s.dpy) {
      xvfb_stop(&s.server);
      xvfb_stop(&s.host);
      return nullptr;
   }
   servers.push_back(s);
   return &servers.back();
}

/* appdata_for:
 *  A data folder whose settings choose the style.
 */
std::string appdata_for(int style)
{
   if (tmp.empty())
      tmp = make_temp_dir();
   std::string appdata = tmp + "/style" + std::to_string(style);
   std::string data = appdata + "/Quillomar Software";
   mkdir(appdata.c_str(), 0755);
   mkdir(data.c_str(), 0755);
   write_file(data + "/Lumidaisy.ini", "[settings]\nstyle = " + std::to_string(style) + "\n");
   return appdata;
}

/* screen_state:
 *  The fewest colours found on the three sampled rows (h/4, h/2, 3h/4);
 *  -1 when the screen cannot be read.
 */
int screen_state(const screen_server &s)
{
   int fewest = 1 << 30;
   for (int i = 1; i <= 3; i++) {
      XImage *img = XGetImage(s.dpy, DefaultRootWindow(s.dpy), 0, s.h * i / 4, (unsigned)s.screen_w, 1,
                              AllPlanes, ZPixmap);
      if (!img)
         return -1;
      std::set<unsigned long> colours;
      for (int x = 0; x < s.screen_w && colours.size() < 3; x++)
         colours.insert(XGetPixel(img, x, 0));
      XDestroyImage(img);
      if ((int)colours.size() < fewest)
         fewest = (int)colours.size();
   }
   return fewest;
}

/* first_frame_ms:
 *  Starts the saver with the style on s and returns the time until the
 *  scene shows, then ends it and waits for the bare screen; -1 on failure.
 */
double first_frame_ms(screen_server &s, int style)
{
   std::string appdata = appdata_for(style);
   double t0 = wall_ms();
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "/s" },
                             { "DISPLAY=" + s.server.display, "APPDATA=" + appdata },
                             (tmp + "/saver.log").c_str());
   double shown = -1;
   int code;
   while (wall_ms() - t0 < 30000) {
      if (screen_state(s) >= 3) {
         shown = wall_ms() - t0;
         break;
      }
      if (wait_process(pid, 0, &code))
         break;   /* ended before it showed anything */
      usleep(500);
   }
   kill_process(pid);
   /* the bare root again (one colour), so the next start is not fooled */
   for (double t1 = wall_ms(); wall_ms() - t1 < 10000 && screen_state(s) != 1;)
      usleep(1000);
   return shown;
}

/* render_ms:
 *  The render tool's whole run for the style at w x h, seeded with seed
 *  when it is not negative; -1 on failure.
 */
double render_ms(int w, int h, int style, int seed = -1)
{
   std::string appdata = appdata_for(style);
   std::vector<std::string> args = { LUMIDAISY_RENDER_BIN, "--size", std::to_string(w) + "x" + std::to_string(h) };
   if (seed >= 0)
      args.insert(args.end(), { "--seed", std::to_string(seed) });
   args.push_back(tmp + "/render.bmp");
   double t0 = wall_ms();
   int code = run_process(args, { "APPDATA=" + appdata }, 60000);
   return code == 0 ? wall_ms() - t0 : -1;
}

double median(std::vector<double> v)
{
   std::sort(v.begin(), v.end());
   size_t n = v.size();
   return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

/* run_against_rectangles:
 *  Times measure(style) per iteration, with measure(Rectangles) right after
 *  it as the baseline.
 */
template <typename F>
void run_against_rectangles(benchmark::State &state, int style, F measure)
{
   double total = 0, base = 0;
   for (auto _ : state) {
      double t = measure(style);
      double b = measure(RECTANGLES);
      if (t < 0 || b < 0) {
         state.SkipWithError("the program did not get there (another full-screen run holding the lock?)");
         return;
      }
      state.SetIterationTime(t / 1e3);
      total += t;
      base += b;
   }
   state.counters["ms"] = total / state.iterations();
   state.counters["x_rectangles"] = total / base;
   state.SetLabel(style_names[style]);
}

void BM_first_frame(benchmark::State &state)
{
   int style = (int)state.range(0), w = (int)state.range(1), h = (int)state.range(2);
   screen_server *s = server_for(w, h, 1);
   if (!s) {
      state.SkipWithError("no Xvfb");
      return;
   }
   run_against_rectangles(state, style, [&](int st) { return first_frame_ms(*s, st); });
}

void BM_first_frame_two_heads(benchmark::State &state)
{
   int style = (int)state.range(0), w = (int)state.range(1), h = (int)state.range(2);
   screen_server *s = server_for(w, h, 2);
   if (!s) {
      state.SkipWithError("no Xephyr inside Xvfb");
      return;
   }
   run_against_rectangles(state, style, [&](int st) { return first_frame_ms(*s, st); });
}

void BM_render(benchmark::State &state)
{
   int style = (int)state.range(0), w = (int)state.range(1), h = (int)state.range(2);
   run_against_rectangles(state, style, [&](int st) { return render_ms(w, h, st); });
}

void BM_first_frame_vs_render(benchmark::State &state)
{
   int style = (int)state.range(0), w = (int)state.range(1), h = (int)state.range(2);
   screen_server *s = server_for(w, h, 1);
   if (!s) {
      state.SkipWithError("no Xvfb");
      return;
   }
   std::vector<double> frames, renders, ratios;
   for (auto _ : state) {
      double f = first_frame_ms(*s, style);
      double r = render_ms(w, h, style, 1);
      if (f < 0 || r < 0) {
         state.SkipWithError("the program did not get there (another full-screen run holding the lock?)");
         return;
      }
      state.SetIterationTime(f / 1e3);
      frames.push_back(f);
      renders.push_back(r);
      ratios.push_back(f / r);
   }
   state.counters["ms"] = median(frames);
   state.counters["render_ms"] = median(renders);
   state.counters["x_render"] = median(ratios);
   state.SetLabel(style_names[style]);
}

void every_style(benchmark::internal::Benchmark *b)
{
   for (int s = 0; s < 8; s++) {
      b->Args({ s, 1920, 1080 });
      b->Args({ s, 3840, 2160 });
   }
}

void every_style_at_4k(benchmark::internal::Benchmark *b)
{
   for (int s = 0; s < 8; s++)
      b->Args({ s, 3840, 2160 });
}

}  // namespace

BENCHMARK(BM_first_frame)->Apply(every_style)->UseManualTime()->Iterations(5)
   ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_first_frame_two_heads)->Args({ 6, 1920, 1080 })->Args({ 6, 3840, 2160 })->UseManualTime()
   ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_render)->Apply(every_style)->UseManualTime()->Iterations(5)
   ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_first_frame_vs_render)->Apply(every_style_at_4k)->UseManualTime()->Iterations(5)
   ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   for (screen_server &s : servers) {
      XCloseDisplay(s.dpy);
      xvfb_stop(&s.server);
      xvfb_stop(&s.host);
   }
   if (!tmp.empty())
      remove_tree(tmp);
   return 0;
}
