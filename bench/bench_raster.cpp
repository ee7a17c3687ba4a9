/* Cost of the raster styles and the peace overlay at full-HD and 4K, each
 * beside a memset of the same picture measured in the same run. The ratio
 * to that memset is printed after the table.
 */
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "scene/scene.h"
#include "scene/styles.h"
#include "settings/config.h"

namespace {

/* One picture per benchmark run, filled once so that first-touch page
 * faults stay out of the figures.
 */
BITMAP *make_picture(benchmark::State &state)
{
   BITMAP *bmp = create_bitmap((int)state.range(0), (int)state.range(1));
   clear_to_color(bmp, 1);
   return bmp;
}

void BM_memset(benchmark::State &state)
{
   BITMAP *bmp = make_picture(state);
   for (auto _ : state) {
      for (int y = 0; y < bmp->h; y++)
         memset(bmp->line[y], 7, bmp->w);
      benchmark::ClobberMemory();
   }
   destroy_bitmap(bmp);
}

void BM_streaks(benchmark::State &state)
{
   BITMAP *bmp = make_picture(state);
   for (auto _ : state) {
      draw_style_streaks(0, bmp);
      benchmark::ClobberMemory();
   }
   destroy_bitmap(bmp);
}

void BM_noise(benchmark::State &state)
{
   BITMAP *bmp = make_picture(state);
   srand(1);
   for (auto _ : state) {
      draw_style_noise(0, bmp);
      benchmark::ClobberMemory();
   }
   destroy_bitmap(bmp);
}

void BM_peace(benchmark::State &state)
{
   BITMAP *bmp = make_picture(state);
   load_default_settings();
   image_direction = (int)state.range(2);
   for (auto _ : state) {
      draw_image_peace(bmp);
      benchmark::ClobberMemory();
   }
   destroy_bitmap(bmp);
}

#define SIZES Args({ 1920, 1080 })->Args({ 3840, 2160 })
BENCHMARK(BM_memset)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_streaks)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_noise)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peace)->Args({ 1920, 1080, 1 })->Args({ 3840, 2160, 1 })
   ->Args({ 1920, 1080, 0 })->Args({ 3840, 2160, 0 })->Unit(benchmark::kMillisecond);

/* Console output as usual, plus each run's time divided by the memset of
 * the same size.
 */
class ratio_reporter : public benchmark::ConsoleReporter {
public:
   void ReportRuns(const std::vector<Run> &runs) override
   {
      for (const Run &r : runs)
         if (r.run_type == Run::RT_Iteration && !r.error_occurred)
            times[r.benchmark_name()] = r.GetAdjustedCPUTime();
      ConsoleReporter::ReportRuns(runs);
   }

   void print_ratios(void)
   {
      printf("\nCPU time relative to a memset of the same picture:\n");
      for (const auto &kv : times) {
         const std::string &name = kv.first;
         size_t slash = name.find('/');
         if (slash == std::string::npos || name.compare(0, slash, "BM_memset") == 0)
            continue;
         /* The size is the first two arguments. */
         size_t second = name.find('/', slash + 1);
         size_t third = name.find('/', second + 1);
         std::string size = name.substr(slash, third == std::string::npos
                                                  ? std::string::npos : third - slash);
         auto base = times.find("BM_memset" + size);
         if (base == times.end() || base->second <= 0)
            continue;
         printf("  %-28s %8.1fx\n", name.c_str(), kv.second / base->second);
      }
   }

private:
   std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   set_color_depth(8);

   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   ratio_reporter reporter;
   benchmark::RunSpecifiedBenchmarks(&reporter);
   reporter.print_ratios();
   benchmark::Shutdown();
   return 0;
}
