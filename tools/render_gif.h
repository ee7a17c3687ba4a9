/* The palette cycle of a scene as a looping animated GIF. */
#ifndef LUMIDAISY_RENDER_GIF_H
#define LUMIDAISY_RENDER_GIF_H

#include "scene/scene.h"

#include <allegro.h>

/* loop_delay_cs:
 *  The delay of frame k (0 <= k < frames) of a loop of frames frames, in
 *  centiseconds, at speed_percent (25..400) of STEPS_PER_SECOND: the
 *  frames' start times are the exact times of their steps rounded to the
 *  centisecond, so each delay is within one of the exact
 *  2560000 / (23 * speed_percent * frames) and the whole loop lasts 256
 *  steps' time rounded once (1113 cs at speed 100).
 */
int loop_delay_cs(int k, int frames, int speed_percent);

/* write_gif_loop:
 *  bmp (8-bit) as an animated GIF that loops forever at the pace the speed
 *  setting gives, into the open file fd, which it closes. Frame k holds the whole picture with p as it
 *  stands rotated by ss_rotate k * 256 / frames times further, each entry
 *  clamped and widened to 8 bits as the library's BMPs hold it; p is left
 *  rotated by a whole turn, as it was. frames divides 256. 0 on success,
 *  -1 when the file cannot be written.
 */
int write_gif_loop(int fd, BITMAP *bmp, int frames);

#endif
