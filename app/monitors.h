/* The full-screen scene on a screen shown by several monitors: one scene
 * per monitor, each centred on its own monitor, under one palette.
 */
#ifndef LUMIDAISY_APP_MONITORS_H
#define LUMIDAISY_APP_MONITORS_H

#include "platform/winapi.h"

#define SCENE_REGIONS_MAX 16
#define MONITORS_ASKED    64

/* scene_regions:
 *  The rectangles that get a scene of their own on a w x h screen shown by
 *  the n monitors given: each monitor cut to the screen (those left empty
 *  dropped), and of monitors that overlap (mirrored outputs), directly or
 *  through others, only the largest (the first of equal ones). At most
 *  SCENE_REGIONS_MAX are written to out; returns how many.
 */
int scene_regions(const RECT *monitors, int n, int w, int h, RECT *out);

/* build_region_scene:
 *  The style and the overlay at the size of target, as the scene builder
 *  draws them into buffer; the palette is left alone. 0 when built, -1
 *  when the stop check ended it early.
 */
int build_region_scene(BITMAP *target);

/* build_screen_scene:
 *  Builds the scene into buffer (the screen's size) from the settings
 *  record as it stands, as ss_init does. When n, the number of monitors
 *  (as get_monitor_rects gives them), is two or more and they do not all
 *  show the same whole screen, buffer is cleared to index 0 and each
 *  region of scene_regions gets its own scene, drawn at its size into its
 *  part of buffer; one palette serves them all. 0 when built, -1 when the stop
 *  check ended it early.
 */
int build_screen_scene(const RECT *monitors, int n);

#endif
