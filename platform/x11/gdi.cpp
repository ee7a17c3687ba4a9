/* Painting Allegro bitmaps into X windows: the palette becomes a table of
 * the visual's pixels, the bitmap is translated through it into an XImage
 * (in shared memory when the server offers MIT-SHM) and put in one request.
 */
#include "platform/winapi.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"

#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>

void set_gdi_color_format(void)
{
   _rgb_r_shift_15 = 10;
   _rgb_g_shift_15 = 5;
   _rgb_b_shift_15 = 0;
   _rgb_r_shift_16 = 11;
   _rgb_g_shift_16 = 5;
   _rgb_b_shift_16 = 0;
   _rgb_r_shift_24 = 16;
   _rgb_g_shift_24 = 8;
   _rgb_b_shift_24 = 0;
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
}

int _ld_x11_dc_open(struct hdc_state *dc, Display *display, Window window)
{
   XWindowAttributes attr;

   memset(dc, 0, sizeof(*dc));
   if (!XGetWindowAttributes(display, window, &attr))
      return -1;
   dc->display = display;
   dc->window = window;
   dc->visual = attr.visual;
   dc->depth = attr.depth;
   dc->true_colour = (attr.visual->c_class == TrueColor || attr.visual->c_class == DirectColor);
   dc->mask[0] = attr.visual->red_mask;
   dc->mask[1] = attr.visual->green_mask;
   dc->mask[2] = attr.visual->blue_mask;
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
      if (!_ld_x11_connection_lost())
         XShmDetach(dc->display, &dc->shm);
      shmdt(dc->shm.shmaddr);
      dc->shm_attached = 0;
      dc->image->data = NULL;
   }
   XDestroyImage(dc->image);
   dc->image = NULL;
}

void _ld_x11_dc_close(struct hdc_state *dc)
{
   if (!dc->display)
      return;
   release_image(dc);
   if (dc->gc && !_ld_x11_connection_lost())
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
   _ld_x11_trap_errors();
   XShmAttach(dc->display, &dc->shm);
   int failed = _ld_x11_untrap_errors();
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
      img->data = (char *)malloc((size_t)img->bytes_per_line * h);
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
   int shift = 0, bits = 0;
   unsigned long v;

   if (!mask)
      return 0;
   while (!((mask >> shift) & 1))
      shift++;
   while ((mask >> (shift + bits)) & 1)
      bits++;
   if (bits == 8)
      v = (unsigned long)value;
   else
      v = ((unsigned long)value * ((1UL << bits) - 1) + 127) / 255;
   return (v << shift) & mask;
}

static unsigned long rgb8_pixel(const struct hdc_state *dc, int r, int g, int b)
{
   return channel_pixel(r, dc->mask[0]) | channel_pixel(g, dc->mask[1]) | channel_pixel(b, dc->mask[2]);
}

/* component_6:
 *  A palette byte read as signed and clamped to the 0..63 scale.
 */
static int component_6(unsigned char byte)
{
   int v = (signed char)byte;
   return (v < 0) ? 0 : (v > 63) ? 63 : v;
}

/* palette_pixels:
 *  The 256 colours of pal in the window's pixel format.
 */
static void palette_pixels(const struct hdc_state *dc, const RGB *pal, unsigned long *pixel)
{
   for (int i = 0; i < PAL_SIZE; i++)
      pixel[i] = rgb8_pixel(dc, _rgb_scale_6[component_6(pal[i].r)],
                            _rgb_scale_6[component_6(pal[i].g)],
                            _rgb_scale_6[component_6(pal[i].b)]);
}

void set_palette_to_hdc(HDC dc, const RGB *pal)
{
   if (dc && dc->display)
      palette_pixels(dc, pal, dc->pixel);
}

static int host_byte_order(void)
{
   const uint16_t probe = 1;
   return (*(const unsigned char *)&probe) ? LSBFirst : MSBFirst;
}

/* translate_8:
 *  bmp's indices through the pixel table into img, with fast paths for
 *  32- and 16-bit pixels in the host's byte order.
 */
static void translate_8(const unsigned long *pixel, BITMAP *bmp, XImage *img)
{
   int native = (img->byte_order == host_byte_order());

   if (native && img->bits_per_pixel == 32) {
      uint32_t table[256];
      for (int i = 0; i < 256; i++)
         table[i] = (uint32_t)pixel[i];
      for (int y = 0; y < bmp->h; y++) {
         const unsigned char *src = bmp->line[y];
         uint32_t *dst = (uint32_t *)(img->data + (size_t)y * img->bytes_per_line);
         for (int x = 0; x < bmp->w; x++)
            dst[x] = table[src[x]];
      }
   }
   else if (native && img->bits_per_pixel == 16) {
      uint16_t table[256];
      for (int i = 0; i < 256; i++)
         table[i] = (uint16_t)pixel[i];
      for (int y = 0; y < bmp->h; y++) {
         const unsigned char *src = bmp->line[y];
         uint16_t *dst = (uint16_t *)(img->data + (size_t)y * img->bytes_per_line);
         for (int x = 0; x < bmp->w; x++)
            dst[x] = table[src[x]];
      }
   }
   else {
      for (int y = 0; y < bmp->h; y++)
         for (int x = 0; x < bmp->w; x++)
            XPutPixel(img, x, y, pixel[bmp->line[y][x]]);
   }
}

/* translate_true_colour:
 *  A 15- to 32-bit bitmap's pixels, through the library's own unpacking.
 */
static void translate_true_colour(const struct hdc_state *dc, BITMAP *bmp, XImage *img)
{
   int depth = bitmap_color_depth(bmp);

   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) {
         int c = getpixel(bmp, x, y);
         XPutPixel(img, x, y, rgb8_pixel(dc, getr_depth(depth, c), getg_depth(depth, c),
                                         getb_depth(depth, c)));
      }
}

void draw_to_hdc(HDC dc, BITMAP *bmp, int x, int y)
{
   XImage *img;

   if (!dc || !dc->display || !bmp || !dc->true_colour || _ld_x11_connection_lost())
      return;
   if (bmp->w <= 0 || bmp->h <= 0)
      return;
   img = image_for(dc, bmp->w, bmp->h);
   if (!img)
      return;

   if (bitmap_color_depth(bmp) == 8) {
      unsigned long pixel[256];
      palette_pixels(dc, _current_palette, pixel);
      translate_8(pixel, bmp, img);
   }
   else {
      translate_true_colour(dc, bmp, img);
   }

   if (dc->shm_attached) {
      XShmPutImage(dc->display, dc->window, dc->gc, img, 0, 0, x, y, bmp->w, bmp->h, False);
      XSync(dc->display, False);   /* the server has read the segment before we write it again */
   }
   else {
      XPutImage(dc->display, dc->window, dc->gc, img, 0, 0, x, y, bmp->w, bmp->h);
   }
}
