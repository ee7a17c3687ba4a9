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

/* band_fn:
 *  Does the work for rows y0..y1-1. ctx is shared by both bands; own says
 *  which band runs (0 on the building thread, 1 on the second), for
 *  per-band scratch space in ctx.
 */
typedef void (*band_fn)(void *ctx, int y0, int y1, int own);

/* run_in_bands:
 *  Runs fn over rows 0..h-1 split at split (0 < split < h: rows split..h-1
 *  on this thread, 0..split-1 on a second one) and returns when both are
 *  done. When no second thread can be started, or h < 2, both bands run
 *  here, one after the other.
 */
void run_in_bands(band_fn fn, void *ctx, int h, int split);

/* band_stopped:
 *  Non-zero once the build is to stop: on the building thread (own 0) it
 *  asks ss_cancelled and passes a yes on to the other band; on the second
 *  thread (own 1) it only reads what was passed on. Call it between shapes
 *  or rows.
 */
int band_stopped(int own);

#endif
