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

/* build_output_scene:
 *  Draws the scene into target (an output's picture) from the settings
 *  record as it stands, as ss_init draws it into buffer; the palette is
 *  left alone. When n, the number of monitors the output spans, is two or
 *  more and they do not all show the whole picture, target is cleared to
 *  index 0 and each region of scene_regions gets its own scene, drawn at
 *  its size into its part of target; one palette serves them all. 0 when
 *  built, -1 when the stop check ended it early.
 */
int build_output_scene(BITMAP *target, const RECT *monitors, int n);

#endif
