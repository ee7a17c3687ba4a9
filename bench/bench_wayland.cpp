/* The Wayland saver's cost:
 *  - WaylandStep: one cycling step without its waits, the rotation of p
 *    and the picture turned into an XRGB8888 buffer through it by the
 *    conversion every presenter uses, next to
 *    Convert8To32, a plain 8-bit to 32-bit conversion of the same frame
 *    through a 256-entry table, so the figures read as ratios;
 *  - SaverCpuShare: the whole program on a private headless sway with one
 *    1920x1080 output, its CPU time over one second of cycling as a share
 *    of one core ("cpu_share");
 *  - BackgroundCpuShare: the same for "lumidaisy --root", the output's
 *    animated background, while it is seen (/0) and covered by a
 *    fullscreen client window (/1), where it draws only what the
 *    compositor asks frames for. An output switched off is not measured:
 *    this sway (1.7, headless or nested) answers success to "dpms off"
 *    and "disable" but keeps the output on.
 */
#include "platform/convert.h"
#include "scene/scene.h"
#include "settings/config.h"
#include "tests/support/allegro_none.h"
#include "tests/support/process.h"
#include "tests/support/sway.h"
#include "tests/support/wait.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <vector>

namespace {

/* fill_scene:
 *  A scene with every index in use, and the default gradient.
 */
void fill_scene(BITMAP *bmp)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         bmp->line[y][x] = (unsigned char)((x / 4 + y / 4) & 255);
   load_default_settings();
   build_palette();
}

void BM_WaylandStep(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1);

   if (!init_allegro_none()) {
      state.SkipWithError("the library cannot start");
      return;
   }
   BITMAP *bmp = create_bitmap_ex(8, w, h);
   std::vector<uint32_t> out((size_t)w * h);
   fill_scene(bmp);

   for (auto _ : state) {
      uint32_t table[256];
      ss_update(FALSE);
      palette_to_xrgb(p, table);
      convert_bitmap_xrgb(bmp, table, out.data(), (ptrdiff_t)w * 4, w, h);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * (int64_t)w * h);
   destroy_bitmap(bmp);
}

/* The baseline: the same frame through the same palette, in memory. */
void BM_Convert8To32(benchmark::State &state)
{
   int w = (int)state.range(0), h = (int)state.range(1);
   std::vector<uint8_t> frame((size_t)w * h);
   std::vector<uint32_t> out((size_t)w * h);
   uint32_t table[256];

   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         frame[(size_t)y * w + x] = (uint8_t)((x / 4 + y / 4) & 255);
   load_default_settings();
   build_palette();

   for (auto _ : state) {
      PALETTE clamped;
      ss_rotate();
      clamp_palette(p, clamped);
      for (int i = 0; i < 256; i++) {
         int r = clamped[i].r, g = clamped[i].g, b = clamped[i].b;
         table[i] = (uint32_t)((r << 2 | r >> 4) << 16 | (g << 2 | g >> 4) << 8 | (b << 2 | b >> 4));
      }
      for (size_t i = 0; i < frame.size(); i++)
         out[i] = table[frame[i]];
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * (int64_t)w * h);
}

double wall_s(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return ts.tv_sec + ts.tv_nsec * 1e-9;
}

/* cpu_share:
 *  pid's CPU time over each iteration's second as a share of one core,
 *  averaged into the counter "cpu_share".
 */
void cpu_share(benchmark::State &state, pid_t pid)
{
   double share = 0;
   for (auto _ : state) {
      long t0 = 0, t1 = 0, sleeps;
      process_times(pid, &t0, &sleeps);
      double w0 = wall_s();
      /* the measuring window itself */
      sleep(1);
      process_times(pid, &t1, &sleeps);
      double w1 = wall_s();
      share += (double)(t1 - t0) / sysconf(_SC_CLK_TCK) / (w1 - w0);
      state.SetIterationTime(w1 - w0);
   }
   state.counters["cpu_share"] = share / (double)state.iterations();
}

/* cycling:
 *  Waits until HEADLESS-1 holds many colours and they change.
 */
bool cycling(const sway_server &sway)
{
   std::vector<uint32_t> first;
   return wait_until([&] {
      int w, h;
      std::vector<uint32_t> px;
      if (!sway_grab(sway, "HEADLESS-1", &w, &h, &px))
         return false;
      if (std::set<uint32_t>(px.begin(), px.begin() + w).size() < 16)
         return false;
      if (first.empty())
         first = px;
      return px != first;
   }, 60000);
}

/* run_on_sway:
 *  The program with args on a private headless sway with one 1920x1080
 *  output; once it cycles, set (when given) changes what the output shows
 *  and body measures. Skips with the reason when any of it fails.
 */
void run_on_sway(benchmark::State &state, const std::vector<std::string> &args,
                 const std::function<bool(const sway_server &, std::string *)> &set)
{
   sway_server sway;
   std::string why;

   if (!sway_start(&sway, { "1920x1080" }, &why)) {
      state.SkipWithError(("no headless sway: " + why).c_str());
      return;
   }
   std::string appdata = make_temp_dir();
   std::vector<std::string> env = sway_env(sway);
   env.push_back("APPDATA=" + appdata);
   std::vector<std::string> argv = { LUMIDAISY_BIN };
   argv.insert(argv.end(), args.begin(), args.end());
   pid_t pid = spawn_process(argv, env, "/dev/null");

   if (!cycling(sway))
      state.SkipWithError("the saver never showed a cycling scene");
   else if (set && !set(sway, &why))
      state.SkipWithError(why.c_str());
   else
      cpu_share(state, pid);
   kill(pid, SIGTERM);
   int code;
   if (!wait_process(pid, 20000, &code))
      kill_process(pid);
   sway_stop(&sway);
   remove_tree(appdata);
}

void BM_SaverCpuShare(benchmark::State &state)
{
   run_on_sway(state, { "/s" }, nullptr);
}

void BM_BackgroundCpuShare(benchmark::State &state)
{
   pid_t window = 0;
   int how = (int)state.range(0);

   run_on_sway(state, { "--root" }, [&](const sway_server &sway, std::string *why) {
      if (how == 1) {
#ifdef LUMIDAISY_WINDOW_BIN
         window = spawn_process({ LUMIDAISY_WINDOW_BIN, "202020", "fullscreen" }, sway_env(sway),
                                "/dev/null");
         /* covered: the whole output shows the window's colour */
         bool covered = wait_until([&] {
            int w, h;
            std::vector<uint32_t> px;
            return sway_grab(sway, "HEADLESS-1", &w, &h, &px) &&
                   std::set<uint32_t>(px.begin(), px.end()) == std::set<uint32_t>{ 0x202020 };
         }, 60000);
         *why = "the fullscreen window never covered the output";
         return covered;
#else
         *why = "built without the test window";
         return false;
#endif
      }
      return true;
   });
   if (window > 0) {
      int code;
      kill(window, SIGTERM);
      if (!wait_process(window, 20000, &code))
         kill_process(window);
   }
}

}   // namespace

BENCHMARK(BM_Convert8To32)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaylandStep)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaverCpuShare)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundCpuShare)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)
   ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
