/* The host's window: events on it, and the picture in its visual. A
 * TrueColor, StaticGray, StaticColor or DirectColor window gets the whole
 * picture translated through the palette at every change; a writable
 * colormap gets its cells changed instead.
 */
#include "platform/winapi.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static Display *display;
static Window target;
static int own_window;
static Atom delete_atom;
static int width, height;          /* latest size seen */
static int given_w, given_h;       /* size host_window_size last gave */
static int gone, exposed;
static int destroyed;               /* the target no longer exists */
static int input_only;              /* the target takes input, shows nothing */
static int hidden;                  /* unmapped or fully covered */
static struct hdc_state dc;

/* A writable colormap: the cells we hold and the picture as cell pixels. */
static Colormap cells_map;
static unsigned long cells[256];
static int cell_count;
static XImage *cell_image;

/* start_watching:
 *  Size and end of the target, and its drawing state. 0 when it is gone.
 */
static int start_watching(void)
{
   XWindowAttributes attr;

   _ld_x11_trap_errors();
   int ok = XGetWindowAttributes(display, target, &attr);
   XSelectInput(display, target, StructureNotifyMask | ExposureMask | VisibilityChangeMask);
   if (_ld_x11_untrap_errors() || !ok)
      return 0;
   width = given_w = attr.width;
   height = given_h = attr.height;
   gone = exposed = destroyed = 0;
   input_only = (attr.c_class == InputOnly);
   hidden = (attr.map_state != IsViewable);
   if (_ld_x11_dc_open(&dc, display, target) != 0)
      return 0;
   return 1;
}

int host_window_attach(unsigned long id)
{
   display = _ld_x11_display();
   if (!display)
      return -1;
   target = id ? (Window)id : DefaultRootWindow(display);
   own_window = 0;
   return start_watching() ? 0 : -2;
}

int host_window_create(int w, int h, const char *title)
{
   XSetWindowAttributes attr;

   display = _ld_x11_display();
   if (!display)
      return -1;
   memset(&attr, 0, sizeof(attr));
   attr.background_pixel = BlackPixel(display, DefaultScreen(display));
   target = XCreateWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)w, (unsigned)h,
                          0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attr);
   own_window = 1;
   delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
   XStoreName(display, target, title);
   XSetWMProtocols(display, target, &delete_atom, 1);
   XMapWindow(display, target);
   if (!start_watching())
      return -1;
   return 0;
}

void host_window_size(int *w, int *h)
{
   given_w = *w = width;
   given_h = *h = height;
}

static void handle_event(const XEvent *ev)
{
   switch (ev->type) {
      case ConfigureNotify:
         if (ev->xconfigure.window == target) {
            width = ev->xconfigure.width;
            height = ev->xconfigure.height;
         }
         break;
      case DestroyNotify:
         if (ev->xdestroywindow.window == target)
            gone = destroyed = 1;
         break;
      case Expose:
         exposed = 1;
         break;
      case MapNotify:
         if (ev->xmap.window == target)
            hidden = 0;
         break;
      case UnmapNotify:
         if (ev->xunmap.window == target)
            hidden = 1;
         break;
      case VisibilityNotify:
         if (ev->xvisibility.window == target)
            hidden = (ev->xvisibility.state == VisibilityFullyObscured);
         break;
      case ClientMessage:
         if (own_window && ev->xclient.format == 32 &&
             (Atom)ev->xclient.data.l[0] == delete_atom)
            gone = 1;
         break;
      default:
         break;
   }
}

/* take_events:
 *  Every event that has arrived, without waiting.
 */
static void take_events(void)
{
   while (!_ld_x11_connection_lost() && XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent ev;
      XNextEvent(display, &ev);
      handle_event(&ev);
   }
   if (_ld_x11_connection_lost())
      gone = 1;
}

static int state_bits(void)
{
   int bits = 0;

   if (gone)
      bits |= HOST_GONE;
   if (width != given_w || height != given_h)
      bits |= HOST_RESIZED;
   if (exposed)
      bits |= HOST_EXPOSED;
   if (hidden)
      bits |= HOST_HIDDEN;
   return bits;
}

int host_window_events(int wait_ms)
{
   int bits;

   if (!display)
      return HOST_GONE;
   take_events();
   bits = state_bits();
   if (!(bits & ~HOST_HIDDEN) && wait_ms > 0 && !quit_requested()) {
      struct pollfd pfd[2] = {
         { ConnectionNumber(display), POLLIN, 0 },
         { quit_wake_fd(), POLLIN, 0 },
      };
      XFlush(display);
      poll(pfd, pfd[1].fd >= 0 ? 2 : 1, wait_ms);
      if (pfd[1].revents & POLLIN) {
         char buf[16];
         while (read(pfd[1].fd, buf, sizeof(buf)) > 0) {
         }
      }
      take_events();
      bits = state_bits();
   }
   exposed = 0;
   return bits;
}

/* release_cells:
 *  Gives back the colour cells and their picture.
 */
static void release_cells(void)
{
   if (cell_image) {
      XDestroyImage(cell_image);
      cell_image = NULL;
   }
   if (cell_count && !_ld_x11_connection_lost())
      XFreeColors(display, cells_map, cells, cell_count, 0);
   cell_count = 0;
}

/* take_cells:
 *  As many writable cells as the window's colormap gives, up to 256, when
 *  its visual has a writable colormap; 0 when it has none or gives none.
 */
static int take_cells(void)
{
   XWindowAttributes attr;

   if (cell_count)
      return 1;
   if (dc.visual->c_class != PseudoColor && dc.visual->c_class != GrayScale)
      return 0;
   if (!XGetWindowAttributes(display, target, &attr) || attr.colormap == None)
      return 0;
   cells_map = attr.colormap;
   for (int n = 256; n >= 2; n -= (n > 32) ? 16 : 2) {
      if (XAllocColorCells(display, cells_map, False, NULL, 0, cells, (unsigned)n)) {
         cell_count = n;
         return 1;
      }
   }
   return 0;
}

/* cell_of:
 *  The cell that palette index i shows through; with fewer than 256 cells
 *  neighbouring indices share one.
 */
static int cell_of(int i)
{
   return i * cell_count / 256;
}

static int component_8(unsigned char byte)
{
   int v = (signed char)byte;
   return _rgb_scale_6[(v < 0) ? 0 : (v > 63) ? 63 : v];
}

/* store_cells:
 *  The current palette into the cells: each cell gets the colour of the
 *  first index that shows through it.
 */
static void store_cells(void)
{
   XColor colours[256];

   for (int c = 0; c < cell_count; c++) {
      int i = (c * 256 + cell_count - 1) / cell_count;
      colours[c].pixel = cells[c];
      colours[c].red = (unsigned short)(component_8(_current_palette[i].r) * 257);
      colours[c].green = (unsigned short)(component_8(_current_palette[i].g) * 257);
      colours[c].blue = (unsigned short)(component_8(_current_palette[i].b) * 257);
      colours[c].flags = DoRed | DoGreen | DoBlue;
   }
   XStoreColors(display, cells_map, colours, cell_count);
}

/* class_name:
 *  A visual class as Xlib names it.
 */
static const char *class_name(int c_class)
{
   switch (c_class) {
      case StaticGray:  return "StaticGray";
      case GrayScale:   return "GrayScale";
      case StaticColor: return "StaticColor";
      case PseudoColor: return "PseudoColor";
      case TrueColor:   return "TrueColor";
      case DirectColor: return "DirectColor";
      default:          return "unknown";
   }
}

int host_window_drawable(char *why, int why_size)
{
   if (!display || !dc.visual) {
      snprintf(why, (size_t)why_size, "no window to draw in");
      return 0;
   }
   if (input_only) {
      snprintf(why, (size_t)why_size, "window 0x%lx is InputOnly: nothing can be drawn in it",
               (unsigned long)target);
      return 0;
   }
   int c_class = dc.visual->c_class;
   if (c_class == PseudoColor || c_class == GrayScale) {
      if (take_cells())
         return 1;
      snprintf(why, (size_t)why_size,
               "the %d-bit %s colormap of window 0x%lx has no free colour cells",
               dc.depth, class_name(c_class), (unsigned long)target);
      return 0;
   }
   if (dc.way != DC_NONE)
      return 1;
   snprintf(why, (size_t)why_size, "no colours can be had in the %d-bit %s visual of window 0x%lx",
            dc.depth, class_name(c_class), (unsigned long)target);
   return 0;
}

/* put_cell_picture:
 *  bmp's indices as cell pixels, made once per picture and put whole.
 */
static void put_cell_picture(BITMAP *bmp)
{
   {
      if (cell_image)
         XDestroyImage(cell_image);
      cell_image = XCreateImage(display, dc.visual, (unsigned)dc.depth, ZPixmap, 0, NULL,
                                (unsigned)bmp->w, (unsigned)bmp->h, 32, 0);
      if (!cell_image)
         return;
      /* zeroed: the padding at the end of each row goes to the server too */
      cell_image->data = (char *)calloc((size_t)cell_image->bytes_per_line, (size_t)bmp->h);
      if (!cell_image->data) {
         XDestroyImage(cell_image);
         cell_image = NULL;
         return;
      }
      unsigned long pixel[256];
      for (int i = 0; i < 256; i++)
         pixel[i] = cells[cell_of(i)];
      for (int y = 0; y < bmp->h; y++)
         for (int x = 0; x < bmp->w; x++)
            XPutPixel(cell_image, x, y, pixel[bmp->line[y][x]]);
   }
   XPutImage(display, target, dc.gc, cell_image, 0, 0, 0, 0, (unsigned)bmp->w, (unsigned)bmp->h);
}

/* put_true_colour:
 *  The whole picture through the current palette, as a paint does.
 */
static void put_true_colour(BITMAP *bmp)
{
   draw_to_hdc(&dc, bmp, 0, 0);
   XFlush(display);
}

void host_window_show(BITMAP *bmp)
{
   if (!display || gone || _ld_x11_connection_lost())
      return;
   if (take_cells()) {
      store_cells();
      put_cell_picture(bmp);
      XFlush(display);
      return;
   }
   put_true_colour(bmp);
}

void host_window_cycle(BITMAP *bmp)
{
   if (!display || gone || _ld_x11_connection_lost())
      return;
   if (cell_count) {
      store_cells();
      XFlush(display);
      return;
   }
   put_true_colour(bmp);
}

void host_window_close(void)
{
   if (!display)
      return;
   release_cells();
   _ld_x11_dc_close(&dc);
   if (!_ld_x11_connection_lost()) {
      if (own_window && !destroyed)
         XDestroyWindow(display, target);
      else if (!destroyed)
         XSelectInput(display, target, NoEventMask);
      XSync(display, False);
   }
   display = NULL;
   target = 0;
}
