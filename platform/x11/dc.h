/* A window's drawing state: how the presenter puts 8-bit pictures in it. */
#ifndef LUMIDAISY_X11_DC_H
#define LUMIDAISY_X11_DC_H

#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>

struct hdc_state {
   Display *display;
   Window window;
   GC gc;
   int way;                    /* DC_* below: how palette colours become pixels */
   unsigned long mask[3];      /* red, green, blue masks of the visual */
   Visual *visual;
   int depth;
   XImage *image;              /* reused while the bitmap size stays */
   XShmSegmentInfo shm;
   int shm_attached;
   int shm_refused;            /* the server would not share memory */
   /* DC_MATCH: the read-only colormap's cells and their colours */
   int cell_count;
   unsigned long cell_pixel[256];
   unsigned char cell_rgb[256][3];
   /* DC_LEVELS: per channel (r, g, b), the pixel bits nearest to each
    * 8-bit value, from the entries allocated in a DirectColor colormap */
   unsigned long level_bits[3][256];
   Colormap level_map;
   int level_count;
   unsigned long level_pixels[256];
};

enum {
   DC_NONE,     /* nothing can be drawn: no sound mapping of colours */
   DC_MASKS,    /* TrueColor: the colour placed into the channel masks */
   DC_MATCH,    /* StaticGray, StaticColor: the nearest fixed cell */
   DC_LEVELS    /* DirectColor: the nearest allocated level per channel */
};

/* x11_dc_open:
 *  Prepares the drawing state of an existing window. 0 on success, -1
 *  when the window cannot be asked for its attributes. The way follows
 *  the window's visual; writable colormaps (PseudoColor, GrayScale) and
 *  InputOnly windows get DC_NONE, and so does a DirectColor colormap with
 *  no entry to spare.
 */
int x11_dc_open(struct hdc_state *dc, Display *display, Window window);

/* x11_dc_close:
 *  Frees the image, the shared memory and the GC. Safe on a closed state;
 *  makes no server requests when the connection is lost.
 */
void x11_dc_close(struct hdc_state *dc);

/* x11_dc_draw:
 *  The whole of the 8-bit bmp at (x, y) of the window, each index shown as
 *  the colour colours (XRGB8888, 256 of them) gives it; in shared memory
 *  when the server offers it, else in one request. Other depths draw
 *  nothing.
 */
void x11_dc_draw(struct hdc_state *dc, BITMAP *bmp, const uint32_t *colours, int x, int y);

/* x11_dc_translate:
 *  The 8-bit bmp's indices through pixel (each index's pixel value) into
 *  img, of bmp's size: through the common conversion where it has the
 *  image's layout, else pixel by pixel.
 */
void x11_dc_translate(const unsigned long *pixel, BITMAP *bmp, XImage *img);

/* x11_dc_prepare:
 *  Makes the w x h image of a true-colour window ahead of its first
 *  picture and puts it, black, without waiting for the server: the
 *  server's share of the set-up runs beside the program's. 0 when done;
 *  -1 (nothing done) for other visuals or when no image can be had.
 */
int x11_dc_prepare(struct hdc_state *dc, int w, int h);

/* x11_dc_draw_rows:
 *  Rows y0 to y1 - 1 of the 8-bit bmp through colours (as x11_dc_draw)
 *  at the same rows of the window, through an image of their own, without
 *  waiting for the server.
 */
void x11_dc_draw_rows(struct hdc_state *dc, BITMAP *bmp, const uint32_t *colours, int y0,
                          int y1);

#endif
