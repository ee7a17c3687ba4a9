/* Surfaces on a Wayland compositor, one per output: what the Wayland
 * presenter is made of. Only platform/ includes this header.
 */
#ifndef LUMIDAISY_WL_OUTPUTS_H
#define LUMIDAISY_WL_OUTPUTS_H

#include "platform/winapi.h"

#include <stdint.h>

#define OUTPUTS_MAX      64   /* outputs served at once */
#define OUTPUTS_GONE     1    /* the compositor went away */
#define OUTPUTS_INPUT    2    /* a key or button press, scroll, pointer movement */
#define OUTPUTS_CHANGED  4    /* an output came, went or changed size */
#define OUTPUTS_CLOSED   8    /* the compositor asked the surfaces to close */

/* wayland_display_live: whether $WAYLAND_DISPLAY is set, not empty, and a
 * compositor answers there. */
bool wayland_display_live(void);

/* outputs_open: connects to the compositor and covers every output, now
 * and later, with a surface of its own. With background zero: a
 * layer-shell overlay that takes the keyboard where the compositor offers
 * one, else a fullscreen toplevel, and the seat's input is watched. With
 * background non-zero: a layer-shell surface beneath every window, taking
 * no input and leaving the pointer alone; the seat is not watched. 0 on
 * success; -1 (nothing kept, one line on stderr unless a quit signal
 * ended the wait) without a compositor, shared memory or the shell
 * needed. */
int outputs_open(int background);

/* outputs_events: takes the events that have arrived and, when no state
 * bit and no quit signal is pending, waits for one up to wait_ms (0: no
 * wait). The OUTPUTS_* bits; OUTPUTS_CHANGED clears by being returned, the
 * others stay. */
int outputs_events(int wait_ms);

/* outputs_list: the outputs whose surface has a size: their ids, and their
 * places in pixels (the layout's place times the output's integer scale;
 * the size of the surface's buffers, which is the output's own pixels),
 * up to max; an output refused as too large is not listed. Returns how
 * many. */
int outputs_list(int *ids, RECT *places, int max);

/* output_show: the whole of the 8-bit bmp (the surface's size) on output
 * id, each index shown as the colour colours (256 XRGB8888 pixels) gives
 * it. The compositor paces the pictures: while it has not asked for the
 * output's next frame (or holds all its buffers), bmp and its colours are
 * kept, the latest replacing any earlier, and shown once it asks; bmp must live until it is shown
 * another, its output changes size or goes, or the outputs close. The
 * picture and colours shown last, given again with none kept, are not
 * sent again; a bmp that is not the surface's size is dropped. */
void output_show(int id, BITMAP *bmp, const uint32_t *colours);

/* outputs_waiting: whether there is an output listed and every one has a
 * picture kept because the compositor has not asked for a frame since the
 * last one shown: nothing drawn now would be shown before it asks (an
 * output switched off, a surface it does not draw). */
bool outputs_waiting(void);

/* outputs_f12_held: whether F12 is down on the seat's keyboard; from the
 * first input that ends the run on, its state at that moment. */
bool outputs_f12_held(void);

/* outputs_close: removes every surface and disconnects. */
void outputs_close(void);

#endif
