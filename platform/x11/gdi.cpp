/* Painting 8-bit Allegro bitmaps into X windows: a frame's colours become
 * a table of the visual's pixels, the bitmap is translated through it into
 * an XImage (in shared memory when the server offers MIT-SHM) and put in
 * one request.
 */
#include "platform/convert.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"

#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#ifdef MADV_POPULATE_WRITE
#define LD_MADV_POPULATE_WRITE MADV_POPULATE_WRITE
#else
#define LD_MADV_POPULATE_WRITE 23   /* Linux 5.14 */
#endif

/* mask_shape:
 *  The lowest bit and the width of a channel mask.
 */
static void mask_shape(unsigned long mask, int *shift, int *bits)
{
   *shift = *bits = 0;
   if (!mask)
      return;
   while (!((mask >> *shift) & 1))
      (*shift)++;
   while ((mask >> (*shift + *bits)) & 1)
      (*bits)++;
}

/* read_fixed_cells:
 *  The colours of a read-only colormap's cells (StaticGray, StaticColor),
 *  at most 256, for matching. 0 when there are none to read.
 */
static int read_fixed_cells(struct hdc_state *dc, Colormap map)
{
   XColor colours[256];
   int n = dc->visual->map_entries;

   if (map == None || n <= 0 || n > 256)
      return 0;
   for (int i = 0; i < n; i++)
      colours[i].pixel = (unsigned long)i;
   x11_trap_errors();
   XQueryColors(dc->display, map, colours, n);
   if (x11_untrap_errors())
      return 0;
   for (int i = 0; i < n; i++) {
      dc->cell_pixel[i] = colours[i].pixel;
      dc->cell_rgb[i][0] = (unsigned char)(colours[i].red >> 8);
      dc->cell_rgb[i][1] = (unsigned char)(colours[i].green >> 8);
      dc->cell_rgb[i][2] = (unsigned char)(colours[i].blue >> 8);
   }
   dc->cell_count = n;
   return 1;
}

/* allocate_levels:
 *  Read-only entries in each channel of a DirectColor colormap, evenly
 *  spread from none to full (as many as a channel has entries, up to 256),
 *  and for every 8-bit value the pixel bits of the nearest one. 0 when a
 *  channel gets no entry at all (the colormap is full).
 */
static int allocate_levels(struct hdc_state *dc, Colormap map)
{
   int shift[3], bits[3], have[3] = { 0, 0, 0 };
   unsigned long sub[3][256];
   int value[3][256];
   int steps = dc->visual->map_entries;

   if (map == None || steps <= 1)
      return 0;
   if (steps > 256)
      steps = 256;
   for (int c = 0; c < 3; c++) {
      mask_shape(dc->mask[c], &shift[c], &bits[c]);
      if (!bits[c])
         return 0;
   }
   dc->level_map = map;
   for (int k = 0; k < steps; k++) {
      unsigned short want[3];
      for (int c = 0; c < 3; c++) {
         int levels = (bits[c] >= 8) ? 256 : (1 << bits[c]);
         int j = (k < levels) ? k : levels - 1;
         want[c] = (unsigned short)(j * 65535 / (levels - 1));
      }
      XColor xc;
      xc.red = want[0];
      xc.green = want[1];
      xc.blue = want[2];
      xc.flags = DoRed | DoGreen | DoBlue;
      if (!XAllocColor(dc->display, map, &xc))
         continue;
      dc->level_pixels[dc->level_count++] = xc.pixel;
      const unsigned short got[3] = { xc.red, xc.green, xc.blue };
      for (int c = 0; c < 3; c++) {
         unsigned long bits_of = xc.pixel & dc->mask[c];
         int known = 0;
         for (int i = 0; i < have[c] && !known; i++)
            known = (sub[c][i] == bits_of);
         if (!known && have[c] < 256) {
            sub[c][have[c]] = bits_of;
            value[c][have[c]++] = got[c] >> 8;
         }
      }
   }
   if (!have[0] || !have[1] || !have[2])
      return 0;
   for (int c = 0; c < 3; c++)
      for (int v = 0; v < 256; v++) {
         int best = 0;
         for (int i = 1; i < have[c]; i++)
            if (abs(value[c][i] - v) < abs(value[c][best] - v))
               best = i;
         dc->level_bits[c][v] = sub[c][best];
      }
   return 1;
}

/* free_levels:
 *  Gives back the DirectColor entries allocate_levels took.
 */
static void free_levels(struct hdc_state *dc)
{
   if (dc->level_count && !x11_connection_lost())
      XFreeColors(dc->display, dc->level_map, dc->level_pixels, dc->level_count, 0);
   dc->level_count = 0;
}

int x11_dc_open(struct hdc_state *dc, Display *display, Window window)
{
   XWindowAttributes attr;

   memset(dc, 0, sizeof(*dc));
   if (!XGetWindowAttributes(display, window, &attr))
      return -1;
   dc->display = display;
   dc->window = window;
   dc->visual = attr.visual;
   dc->depth = attr.depth;
   dc->mask[0] = attr.visual->red_mask;
   dc->mask[1] = attr.visual->green_mask;
   dc->mask[2] = attr.visual->blue_mask;
   if (attr.c_class == InputOnly)
      return 0;   /* no GC, no way: nothing can be drawn there */
   switch (attr.visual->c_class) {
      case TrueColor:
         dc->way = DC_MASKS;
         break;
      case StaticGray:
      case StaticColor:
         if (read_fixed_cells(dc, attr.colormap))
            dc->way = DC_MATCH;
         break;
      case DirectColor:
         if (allocate_levels(dc, attr.colormap))
            dc->way = DC_LEVELS;
         else
            free_levels(dc);
         break;
      default:
         break;
   }
   dc->gc = XCreateGC(display, window, 0, NULL);
   return 0;
}

/* release_image:
 *  Frees the cached image and detaches its shared memory.
 */
static void release_image(struct hdc_state *dc)
{
   if (!dc->image)
      return;
   if (dc->shm_attached) {
      if (!x11_connection_lost())
         XShmDetach(dc->display, &dc->shm);
      shmdt(dc->shm.shmaddr);
      dc->shm_attached = 0;
      dc->image->data = NULL;
   }
   XDestroyImage(dc->image);
   dc->image = NULL;
}

void x11_dc_close(struct hdc_state *dc)
{
   if (!dc->display)
      return;
   release_image(dc);
   free_levels(dc);
   if (dc->gc && !x11_connection_lost())
      XFreeGC(dc->display, dc->gc);
   dc->gc = NULL;
   dc->display = NULL;
}

/* create_shared_image:
 *  A w x h image in a shared segment the server has attached; NULL when
 *  the server has no MIT-SHM or refuses (a remote display, say).
 */
static XImage *create_shared_image(struct hdc_state *dc, int w, int h)
{
   XImage *img;

   if (dc->shm_refused || !XShmQueryExtension(dc->display))
      return NULL;
   img = XShmCreateImage(dc->display, dc->visual, dc->depth, ZPixmap, NULL, &dc->shm, w, h);
   if (!img)
      return NULL;
   dc->shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * h, IPC_CREAT | 0600);
   if (dc->shm.shmid < 0) {
      XDestroyImage(img);
      return NULL;
   }
   dc->shm.shmaddr = img->data = (char *)shmat(dc->shm.shmid, NULL, 0);
   dc->shm.readOnly = False;
   if (dc->shm.shmaddr == (char *)-1) {
      shmctl(dc->shm.shmid, IPC_RMID, NULL);
      img->data = NULL;
      XDestroyImage(img);
      return NULL;
   }
   /* The pages made in one call, not one fault at a time on the first
    * picture (kernels before 5.14 refuse; the faults then do it). */
   madvise(dc->shm.shmaddr, (size_t)img->bytes_per_line * h, LD_MADV_POPULATE_WRITE);
   x11_trap_errors();
   XShmAttach(dc->display, &dc->shm);
   int failed = x11_untrap_errors();
   shmctl(dc->shm.shmid, IPC_RMID, NULL);   /* gone once both sides detach */
   if (failed) {
      shmdt(dc->shm.shmaddr);
      img->data = NULL;
      XDestroyImage(img);
      dc->shm_refused = 1;
      return NULL;
   }
   dc->shm_attached = 1;
   return img;
}

/* image_for:
 *  The cached image, remade when the size changes.
 */
static XImage *image_for(struct hdc_state *dc, int w, int h)
{
   if (dc->image && dc->image->width == w && dc->image->height == h)
      return dc->image;
   release_image(dc);
   dc->image = create_shared_image(dc, w, h);
   if (!dc->image) {
      XImage *img = XCreateImage(dc->display, dc->visual, dc->depth, ZPixmap, 0, NULL, w, h, 32, 0);
      if (!img)
         return NULL;
      /* zeroed: the padding at the end of each row goes to the server too */
      img->data = (char *)calloc((size_t)img->bytes_per_line, (size_t)h);
      if (!img->data) {
         XDestroyImage(img);
         return NULL;
      }
      dc->image = img;
   }
   return dc->image;
}

/* channel_pixel:
 *  An 8-bit channel value placed into a visual's channel mask, scaled to
 *  the mask's width.
 */
static unsigned long channel_pixel(int value, unsigned long mask)
{
   int shift, bits;
   unsigned long v;

   mask_shape(mask, &shift, &bits);
   if (!bits)
      return 0;
   if (bits == 8)
      v = (unsigned long)value;
   else
      v = ((unsigned long)value * ((1UL << bits) - 1) + 127) / 255;
   return (v << shift) & mask;
}

/* nearest_cell:
 *  The fixed cell whose colour is nearest to (r, g, b), 0..255 each, by
 *  distance weighted as the eye weighs brightness; on a grey colormap that
 *  is the grey of the colour's luminance.
 */
static unsigned long nearest_cell(const struct hdc_state *dc, int r, int g, int b)
{
   long best = -1;
   unsigned long pixel = 0;

   for (int i = 0; i < dc->cell_count; i++) {
      long dr = r - dc->cell_rgb[i][0], dg = g - dc->cell_rgb[i][1], db = b - dc->cell_rgb[i][2];
      long d = 299 * dr * dr + 587 * dg * dg + 114 * db * db;
      if (best < 0 || d < best) {
         best = d;
         pixel = dc->cell_pixel[i];
      }
   }
   return pixel;
}

/* rgb8_pixel:
 *  The window's pixel for an 8-bit-per-channel colour, in its way.
 */
static unsigned long rgb8_pixel(const struct hdc_state *dc, int r, int g, int b)
{
   switch (dc->way) {
      case DC_MATCH:
         return nearest_cell(dc, r, g, b);
      case DC_LEVELS:
         return dc->level_bits[0][r] | dc->level_bits[1][g] | dc->level_bits[2][b];
      default:
         return channel_pixel(r, dc->mask[0]) | channel_pixel(g, dc->mask[1]) |
                channel_pixel(b, dc->mask[2]);
   }
}

/* colour_pixels:
 *  The 256 colours of a frame (XRGB8888) in the window's pixel format.
 */
static void colour_pixels(const struct hdc_state *dc, const uint32_t *xrgb, unsigned long *pixel)
{
   for (int i = 0; i < PAL_SIZE; i++)
      pixel[i] = rgb8_pixel(dc, (int)(xrgb[i] >> 16) & 255, (int)(xrgb[i] >> 8) & 255,
                            (int)xrgb[i] & 255);
}

static int host_byte_order(void)
{
   const uint16_t probe = 1;
   return (*(const unsigned char *)&probe) ? LSBFirst : MSBFirst;
}

void x11_dc_translate(const unsigned long *pixel, BITMAP *bmp, XImage *img)
{
   int bits = img->bits_per_pixel;

   /* bytes have no order: 8-bit pixels always go the common way; the
    * layouts it has not (other byte orders, pixels of a few bits) go pixel
    * by pixel, here and nowhere else */
   if ((bits == 8 || img->byte_order == host_byte_order()) && bits % 8 == 0 &&
       convert_8_to_pixels(bmp->line[0], bitmap_stride(bmp), img->data, img->bytes_per_line,
                           bmp->w, bmp->h, pixel, bits / 8) == 0)
      return;
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         XPutPixel(img, x, y, pixel[bmp->line[y][x]]);
}

void x11_dc_draw(struct hdc_state *dc, BITMAP *bmp, const uint32_t *colours, int x, int y)
{
   XImage *img;
   unsigned long pixel[256];

   if (!dc || !dc->display || !bmp || dc->way == DC_NONE || x11_connection_lost())
      return;
   if (bmp->w <= 0 || bmp->h <= 0 || bitmap_color_depth(bmp) != 8)
      return;
   img = image_for(dc, bmp->w, bmp->h);
   if (!img)
      return;

   colour_pixels(dc, colours, pixel);
   x11_dc_translate(pixel, bmp, img);

   if (dc->shm_attached) {
      XShmPutImage(dc->display, dc->window, dc->gc, img, 0, 0, x, y, bmp->w, bmp->h, False);
      XSync(dc->display, False);   /* the server has read the segment before we write it again */
   }
   else {
      XPutImage(dc->display, dc->window, dc->gc, img, 0, 0, x, y, bmp->w, bmp->h);
   }
}

int x11_dc_prepare(struct hdc_state *dc, int w, int h)
{
   if (!dc || !dc->display || dc->way != DC_MASKS || x11_connection_lost())
      return -1;
   XImage *img = image_for(dc, w, h);
   if (!img)
      return -1;
   /* Untouched, the image is all zero bits: black in a true-colour visual.
    * Sent without waiting, the server takes its pages in (and paints the
    * window) while the program goes on. */
   if (dc->shm_attached)
      XShmPutImage(dc->display, dc->window, dc->gc, img, 0, 0, 0, 0, (unsigned)w, (unsigned)h, False);
   else
      XPutImage(dc->display, dc->window, dc->gc, img, 0, 0, 0, 0, (unsigned)w, (unsigned)h);
   XFlush(dc->display);
   return 0;
}

void x11_dc_draw_rows(struct hdc_state *dc, BITMAP *bmp, const uint32_t *colours, int y0,
                          int y1)
{
   if (!dc || !dc->display || !bmp || dc->way == DC_NONE || x11_connection_lost())
      return;
   if (y0 < 0)
      y0 = 0;
   if (y1 > bmp->h)
      y1 = bmp->h;
   if (bmp->w <= 0 || y0 >= y1 || bitmap_color_depth(bmp) != 8)
      return;
   XImage *img = XCreateImage(dc->display, dc->visual, (unsigned)dc->depth, ZPixmap, 0, NULL,
                              (unsigned)bmp->w, (unsigned)(y1 - y0), 32, 0);
   if (!img)
      return;
   img->data = (char *)calloc((size_t)img->bytes_per_line, (size_t)(y1 - y0));
   if (!img->data) {
      XDestroyImage(img);
      return;
   }
   BITMAP *rows = create_sub_bitmap(bmp, 0, y0, bmp->w, y1 - y0);
   if (rows) {
      unsigned long pixel[256];
      colour_pixels(dc, colours, pixel);
      x11_dc_translate(pixel, rows, img);
      destroy_bitmap(rows);
      XPutImage(dc->display, dc->window, dc->gc, img, 0, 0, 0, y0, (unsigned)bmp->w,
                (unsigned)(y1 - y0));
      XFlush(dc->display);
   }
   XDestroyImage(img);
}
