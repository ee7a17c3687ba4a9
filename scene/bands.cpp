/* Two bands of rows, the second on its own thread where the C++ library
 * has threads (a compiler built without them, such as mingw-w64 with
 * Win32 threads, runs both bands here).
 */
#include "scene/bands.h"
#include "scene/cancel.h"

#include <atomic>

#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)
#define BANDS_THREADED 1
#include <system_error>
#include <thread>
#else
#define BANDS_THREADED 0
#endif

static std::atomic<int> band_stop(0);

int band_stopped(int own)
{
   if (own == 0) {
      if (ss_cancelled()) {
         band_stop.store(1, std::memory_order_relaxed);
         return -1;
      }
      return 0;
   }
   return band_stop.load(std::memory_order_relaxed) ? -1 : 0;
}

void run_in_bands(band_fn fn, void *ctx, int h, int split)
{
   if (h < 2 || split <= 0 || split >= h) {
      fn(ctx, 0, h, 0);
      return;
   }
   band_stop.store(0, std::memory_order_relaxed);
#if BANDS_THREADED
   try {
      std::thread second(fn, ctx, 0, split, 1);
      fn(ctx, split, h, 0);
      if (ss_cancelled())
         band_stop.store(1, std::memory_order_relaxed);
      second.join();
      return;
   }
   catch (const std::system_error &) {
      /* no second thread: both bands below */
   }
#endif
   fn(ctx, split, h, 0);
   fn(ctx, 0, split, 0);
}
