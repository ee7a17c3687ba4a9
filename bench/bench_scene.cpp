/* Scene building and the cycling step, each next to a memset of the same
 * picture timed in the same run: the "x_memset" counter is the ratio.
 * Times are this thread's CPU time.
 */
#include "scene/scene.h"
#include "settings/config.h"
#include "scene/styles.h"

#include <allegro.h>
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

/* cpu_seconds:
 *  This thread's CPU time, so that ratios hold on a shared, busy machine.
 */
double cpu_seconds(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
   return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void default_settings(int style_value)
{
   load_default_settings();
   style = style_value;
}

/* memset_seconds:
 *  CPU time of reps memsets over the whole picture, in seconds.
 */
double memset_seconds(BITMAP *bmp, int reps)
{
   size_t size = (size_t)bmp->w * bmp->h;
   double t0 = cpu_seconds();
   for (int i = 0; i < reps; i++) {
      memset(bmp->dat, i & 0xFF, size);
      benchmark::ClobberMemory();
   }
   return cpu_seconds() - t0;
}

/* BM_build_scene:
 *  ss_init for one style (range 0) at range(1) x range(2).
 */
void BM_build_scene(benchmark::State &state)
{
   int s = (int)state.range(0);
   buffer = create_bitmap(state.range(1), state.range(2));
   if (!buffer) {
      state.SkipWithError("cannot create the picture");
      return;
   }
   clear_to_color(buffer, 0);
   default_settings(s);
   srand(1);

   /* the memset is timed in batches before and after the builds */
   double base = memset_seconds(buffer, 10);
   double total = 0;
   for (auto _ : state) {
      double t0 = cpu_seconds();
      ss_init();
      benchmark::ClobberMemory();
      double secs = cpu_seconds() - t0;
      state.SetIterationTime(secs);
      total += secs;
   }
   base = (base + memset_seconds(buffer, 10)) / 20;
   state.counters["x_memset"] = total / state.iterations() / base;
   state.SetLabel(style_table[s].name);
   destroy_bitmap(buffer);
   buffer = NULL;
}

/* BM_cycle_step:
 *  One rotation of p and one clamped upload, next to a memset of a
 *  range(0) x range(1) picture. Steps are timed in batches of STEP_BATCH
 *  (the reported time), the clock costing about as much as a step;
 *  "step_us" and "x_memset" are per step.
 */
#define STEP_BATCH 64

void BM_cycle_step(benchmark::State &state)
{
   BITMAP *bmp = create_bitmap(state.range(0), state.range(1));
   if (!bmp) {
      state.SkipWithError("cannot create the picture");
      return;
   }
   default_settings(0);
   build_palette();

   /* steps are far cheaper than a memset: the memset is timed in batches
    * before and after the steps */
   double base = memset_seconds(bmp, 20);
   double total = 0;
   for (auto _ : state) {
      double t0 = cpu_seconds();
      for (int i = 0; i < STEP_BATCH; i++) {
         ss_rotate();
         upload_palette(p);
         benchmark::ClobberMemory();
      }
      double secs = cpu_seconds() - t0;
      state.SetIterationTime(secs);
      total += secs / STEP_BATCH;
   }
   base = (base + memset_seconds(bmp, 20)) / 40;
   state.counters["step_us"] = total / state.iterations() * 1e6;
   state.counters["x_memset"] = total / state.iterations() / base;
   destroy_bitmap(bmp);
}

void scene_sizes(benchmark::internal::Benchmark *b)
{
   for (int s = 0; s < STYLE_COUNT; s++) {
      b->Args({ s, 1920, 1080 });
      b->Args({ s, 3840, 2160 });
   }
}

}  // namespace

BENCHMARK(BM_build_scene)->Apply(scene_sizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cycle_step)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->UseManualTime()
   ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   set_color_depth(8);
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
