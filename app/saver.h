/* The full-screen mode's pieces: graphics mode, input test, switch-in
 * redraw and the F12 screenshot.
 */
#ifndef LUMIDAISY_SAVER_H
#define LUMIDAISY_SAVER_H

#include "platform/winapi.h"

#include <stddef.h>

#define SAVER_TITLE "Lumidaisy Screen Saver"

/* The reference mouse position of the current full-screen run. */
extern int mx, my;

/* set_screen_resolution:
 *  Sets the 8-bit full-screen mode at the desktop's resolution (1024x768
 *  when it cannot be queried); where the display refuses 8 bits, a
 *  full-screen mode at the desktop's colour depth instead. 0 on success,
 *  1 when neither can be set. The colour depth for new bitmaps is the
 *  screen's afterwards.
 */
int set_screen_resolution(void);

/* open_presentation:
 *  Makes the screen the scene is shown on: over several monitors (n of
 *  them in monitors, as get_monitor_rects gave them), where the platform
 *  offers it, one window over them all without a mode change, the monitors
 *  then moved into its coordinates; otherwise the full-screen mode of
 *  set_screen_resolution. *w, *h get the picture's size. 0 on success, 1
 *  when neither can be made.
 */
int open_presentation(RECT *monitors, int n, int *w, int *h);

/* presentation_spans:
 *  Non-zero while the picture is shown over several monitors without a
 *  graphics mode (no screen, no vsync).
 */
int presentation_spans(void);

/* show_waiting_message:
 *  "Generating image, please wait..." in white, centred on the screen, or
 *  over several monitors on each of the n monitors, on black.
 */
void show_waiting_message(const RECT *monitors, int n);

/* present_buffer:
 *  Copies the whole of buffer to the screen. On a deeper screen (no 8-bit
 *  mode) each index is drawn as its colour in p, clamped to 0..63 and
 *  widened as an 8-bit mode shows it, through a screen-sized picture that
 *  is kept until release_presentation.
 */
void present_buffer(void);

/* present_step:
 *  Shows the picture after the palette p has moved on: where the screen
 *  does not take the palette itself (a deeper screen, several monitors).
 */
void present_step(void);

/* release_presentation:
 *  Frees what present_buffer kept, and closes the window over several
 *  monitors.
 */
void release_presentation(void);

/* mousepressed:
 *  -1 when a mouse button is down or the mouse has left (mx, my), else 0.
 */
int mousepressed(void);

/* force_draw:
 *  Switch-in callback: copies the whole of buffer to the screen. Does
 *  nothing while buffer or the screen does not exist.
 */
void force_draw(void);

/* screenshot_path:
 *  Writes into path the first "DIR/lumidaisyNN.bmp" (DIR is data_dir, or
 *  "." when that is empty; NN from 00, all digits from 100 on) that names
 *  no entry at all: files, folders and links, dangling ones too, are taken.
 *  0 when the name is free; 1 when its entry cannot be looked up for
 *  another reason than its absence (the search ends there, with that name);
 *  -1 when the name does not fit in size bytes.
 */
int screenshot_path(char *path, size_t size);

/* screenshot:
 *  Saves bmp with the palette p as it stands (clamped to 0..63) under the
 *  first free numbered name, then leaves the full-screen mode and tells the
 *  user whether the file was written.
 */
void screenshot(BITMAP *bmp);

#endif
