/* Building a picture in two bands of rows at once, one on a second thread.
 *
 * The work for a band reads and writes only the rows of that band (and may
 * read rows shared read-only by both); it calls no library function that
 * touches shared state. The stop check of scene/cancel.h is asked on the
 * building thread only; the second thread learns of a stop through
 * band_stopped.
 */
#ifndef LUMIDAISY_BANDS_H
#define LUMIDAISY_BANDS_H

#include <atomic>

/* One band of a run: which band it is, for per-band scratch space in the
 * work's ctx (0 the rows from the split down, 1 those above it), whether
 * it runs on the building thread, and the stop the two bands share.
 */
struct band_side {
   int own;
   bool building;
   std::atomic<int> *stop;
};

/* band_fn:
 *  Does the work for rows y0..y1-1 of the band side describes. ctx is
 *  shared by both bands.
 */
typedef void (*band_fn)(void *ctx, int y0, int y1, const band_side *side);

/* run_in_bands:
 *  Runs fn over rows 0..h-1 split at split (0 < split < h: band 0, rows
 *  split..h-1, on this thread, band 1, rows 0..split-1, on a second one)
 *  and returns when both are done. When no second thread can be started
 *  both bands run here, band 0 first; when h < 2 or split is outside, all
 *  rows are band 0.
 */
void run_in_bands(band_fn fn, void *ctx, int h, int split);

/* band_stopped:
 *  Non-zero once the build is to stop: on the building thread it asks
 *  ss_cancelled and passes a yes on to the other band; on the second
 *  thread it only reads what was passed on. Call it between shapes or
 *  rows.
 */
int band_stopped(const band_side *side);

#endif
