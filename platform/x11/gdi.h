/* Drawing Allegro bitmaps into a window during a paint. */
#ifndef LUMIDAISY_GDI_H
#define LUMIDAISY_GDI_H

#include <allegro.h>
#include "platform/x11/win_types.h"

/* set_gdi_color_format:
 *  Lays out the library's true-colour pixels as the window system does:
 *  red, green, blue from the high bits down (5-5-5, 5-6-5, 8-8-8). Call it
 *  after the library starts and before bitmaps are created.
 */
void set_gdi_color_format(void);

/* set_palette_to_hdc:
 *  Realises pal (components 0..63, bytes outside read as signed and
 *  clamped) on the device: its 256 colours in the window's pixel format.
 */
void set_palette_to_hdc(HDC dc, const RGB *pal);

/* draw_to_hdc:
 *  Draws the whole of bmp with its top-left corner at (x, y) of the window.
 *  An 8-bit bitmap's indices are translated through the library's current
 *  palette, components 0..63 scaled to 0..255 as the library scales them.
 *  Windows whose visual is not true-colour get nothing drawn.
 */
void draw_to_hdc(HDC dc, BITMAP *bmp, int x, int y);

#endif
