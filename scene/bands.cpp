/* Two bands of rows, the second on its own thread where the C++ library
 * has threads (a compiler built without them, such as mingw-w64 with
 * Win32 threads, runs both bands here).
 */
#include "scene/bands.h"
#include "scene/cancel.h"

#ifndef BANDS_THREADED
#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)
#define BANDS_THREADED 1
#else
#define BANDS_THREADED 0
#endif
#endif

#if BANDS_THREADED
#include <system_error>
#include <thread>
#endif

int band_stopped(const band_side *side)
{
   if (side->building) {
      if (ss_cancelled()) {
         side->stop->store(1, std::memory_order_relaxed);
         return -1;
      }
      return 0;
   }
   return side->stop->load(std::memory_order_relaxed) ? -1 : 0;
}

void run_in_bands(band_fn fn, void *ctx, int h, int split)
{
   std::atomic<int> stop(0);
   band_side lower = { 0, true, &stop };
   band_side upper = { 1, true, &stop };

   if (h < 2 || split <= 0 || split >= h) {
      fn(ctx, 0, h, &lower);
      return;
   }
#if BANDS_THREADED
   try {
      band_side second = { 1, false, &stop };
      std::thread other(fn, ctx, 0, split, &second);
      fn(ctx, split, h, &lower);
      if (ss_cancelled())
         stop.store(1, std::memory_order_relaxed);
      other.join();
      return;
   }
   catch (const std::system_error &) {
      /* no second thread: both bands below */
   }
#endif
   fn(ctx, split, h, &lower);
   fn(ctx, 0, split, &upper);
}
