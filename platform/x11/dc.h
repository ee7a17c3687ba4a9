/* A window's drawing state: what BeginPaint hands out as an HDC. */
#ifndef LUMIDAISY_X11_DC_H
#define LUMIDAISY_X11_DC_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>

struct hdc_state {
   Display *display;
   Window window;
   GC gc;
   int true_colour;            /* TrueColor or DirectColor visual */
   unsigned long mask[3];      /* red, green, blue masks of the visual */
   Visual *visual;
   int depth;
   unsigned long pixel[256];   /* palette realised in the visual's format */
   XImage *image;              /* reused while the bitmap size stays */
   XShmSegmentInfo shm;
   int shm_attached;
   int shm_refused;            /* the server would not share memory */
};

/* _ld_x11_dc_open:
 *  Prepares the drawing state of an existing window. 0 on success, -1
 *  when the window cannot be asked for its attributes.
 */
int _ld_x11_dc_open(struct hdc_state *dc, Display *display, Window window);

/* _ld_x11_dc_close:
 *  Frees the image, the shared memory and the GC. Safe on a closed state;
 *  makes no server requests when the connection is lost.
 */
void _ld_x11_dc_close(struct hdc_state *dc);

#endif
