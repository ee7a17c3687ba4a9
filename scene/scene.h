/* The scene: shared settings record, working palette, picture, and the
 * functions that build a scene once and cycle its palette afterwards.
 */
#ifndef LUMIDAISY_SCENE_H
#define LUMIDAISY_SCENE_H

#include <allegro.h>

#define DATA_DIR_SIZE 1024

/* The saver's pace at speed 100: palette steps per second, in every mode. */
#define STEPS_PER_SECOND 23

/* The pace at speed_percent, exactly, in whole numbers: pace_steps(speed)
 * steps every PACE_PERIOD_MS milliseconds (100 s). */
#define PACE_PERIOD_MS 100000LL
static inline long long pace_steps(int speed_percent)
{
   return (long long)STEPS_PER_SECOND * speed_percent;
}
#define COLOR_SLOTS   32

/* The whole of a step for blend_step's fraction. */
#define BLEND_ONE 256

/* Settings record, loaded by read_config: an int per row of
 * scene/setting_list.h, holding the row's default until then. */
#define SETTING(name, ...) extern int name;
#include "scene/setting_list.h"
#undef SETTING
extern RGB color[COLOR_SLOTS];      /* colour table, 0..63 scale (raw bytes) */
extern char data_dir[DATA_DIR_SIZE]; /* per-user data folder, empty when none */

/* Scene state. */
extern PALETTE p;            /* working palette: raw bytes, rotated by ss_update */
extern BITMAP *buffer;       /* the 8-bit picture, created by the running mode */

/* ss_init:
 *  Builds the scene from the settings record as it stands (the caller reads
 *  the settings first): the style into buffer, the overlay when chosen, the
 *  gradient into p, and its upload. buffer must exist. 0 when built; -1 when
 *  the registered stop check (scene/cancel.h) ended it early, with the
 *  picture incomplete and p not built or uploaded.
 */
int ss_init(void);

/* build_palette:
 *  Fills all 256 entries of p with the closed gradient over the first
 *  total_colors slots of color, segment i running from slot i towards the
 *  next (the last back to slot 0) over 256/n entries. Does not upload.
 */
void build_palette(void);

/* ss_rotate:
 *  Rotates p by one whole entry: towards lower indices when direction is 1,
 *  towards higher indices for every other value.
 */
void ss_rotate(void);

/* next_step:
 *  pal turned once as ss_rotate turns p, into out (whole entries, raw).
 */
void next_step(const RGB *pal, RGB *out);   /* out is not pal */

/* blend_step:
 *  The palette shown frac / BLEND_ONE (0..BLEND_ONE) of the way from pal
 *  to its next step (pal turned once as ss_rotate turns p) into out. Each
 *  component of both is read as a signed byte and clamped to 0..63 first;
 *  the blend is linear and rounded half up, so frac 0 gives pal clamped
 *  and BLEND_ONE the next step clamped. Fillers become 0.
 */
void blend_step(const RGB *pal, int frac, RGB *out);   /* out is not pal */

/* ss_update:
 *  One cycling step: rotates p, and uploads it when upload is non-zero.
 *  The running mode paces the steps.
 */
void ss_update(int upload);

/* ss_draw:
 *  Uploads p as the library's current palette.
 */
void ss_draw(void);

/* clamp_palette:
 *  Copies src to dst with every component byte read as a signed byte and
 *  clamped to 0..63, the scale the library takes. Fillers become 0.
 */
void clamp_palette(const RGB *src, RGB *dst);

/* upload_palette:
 *  set_palette with a clamped copy of pal.
 */
void upload_palette(const RGB *pal);

#endif
