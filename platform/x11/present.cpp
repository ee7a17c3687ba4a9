/* The X11 presenter: one window, the host's, one of our own, or one over
 * every monitor with the keyboard and the pointer taken, and the picture
 * in its visual. A TrueColor, StaticGray, StaticColor or DirectColor window
 * gets the whole picture translated through the frame's colours at every
 * change; a writable colormap gets its cells changed instead.
 *
 * The display is dark while the server's screen saver is on (told by
 * MIT-SCREEN-SAVER's notify events) or, where the server has DPMS, while
 * its power level is not On (read at most once a second). Nothing here
 * resets, suspends or disables either, nor fakes input.
 */
#include "platform/convert.h"
#include "platform/monitors.h"
#include "platform/present.h"
#include "platform/signals.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"
#include "platform/x11/grab.h"
#include "platform/x11/on_top.h"
#include "platform/x11/screen.h"
#include "platform/x11/power.h"

#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define OWN_WIDTH    640    /* a resizable window of our own at first */
#define OWN_HEIGHT   480
#define X_ID_MAX     0xFFFFFFFFUL   /* an X id is 32 bits on the wire */
#define MONITORS_MAX 64
#define POWER_READ_MS 1000  /* the DPMS power level: read at most this often */

static Display *display;
static Window target;
static int own_window;
static int full_screen;
static Atom delete_atom;
static int width, height;          /* latest size seen */
static int given_w, given_h;       /* size present_outputs last gave */
static int gone, exposed;
static int destroyed;               /* the target no longer exists */
static int input_only;              /* the target takes input, shows nothing */
static int hidden;                  /* unmapped or fully covered */
static struct hdc_state dc;
static BITMAP *last_pic;            /* what present_palette shows again */
static int black_only;              /* the window shows black and nothing else yet */

/* Darkness: the server's screen saver and the DPMS power level. */
static Window saver_root;           /* the root whose screen saver is watched, 0: none */
static int saver_event = -1;        /* MIT-SCREEN-SAVER's first event, -1: none */
static int saver_on;                /* the server's screen saver is on */
static int power_read;              /* the server has DPMS: its level is read */
static int power_off;               /* the level last read is not On */
static long long power_next_ms;     /* when it is next read */

/* Full screen: the monitors, the pointer's reference place, the input. */
static RECT monitors[MONITORS_MAX];
static int monitor_count;
static int layout_id, given_id;     /* output 0's id: changes with the screen */
static int layout_seen;             /* the screen's size or monitors may have changed */
static int motion_seen, motion_f12; /* the pointer moved (F12's state then) */
static int grab_missing;            /* GRAB_* bits: what another program kept */
static int mx, my;
static int input_seen, f12_down, f12_at_input;
static KeyCode f12_code;

/* A writable colormap: the cells we hold and the picture as cell pixels. */
static Colormap cells_map;
static unsigned long cells[256];
static int cell_count;
static XImage *cell_image;

static long long steady_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* watch_darkness:
 *  The screen saver of root's screen, told by its notify events from now
 *  on, and whether it is on now; and whether the server has DPMS, whose
 *  level is then read at once. Selecting the events changes nothing of
 *  the screen saver.
 */
static void watch_darkness(Window root)
{
   int event, error;

   saver_event = -1;
   saver_on = power_off = 0;
   saver_root = 0;
   if (XScreenSaverQueryExtension(display, &event, &error)) {
      saver_event = event;
      saver_root = root;
      XScreenSaverSelectInput(display, root, ScreenSaverNotifyMask);
      XScreenSaverInfo *info = XScreenSaverAllocInfo();
      if (info && XScreenSaverQueryInfo(display, root, info))
         saver_on = info->state == ScreenSaverOn;
      if (info)
         XFree(info);
   }
   power_read = x11_power_readable(display);
   power_next_ms = 0;
}

/* read_power:
 *  The DPMS power level, where the server has DPMS and a second has
 *  passed since the last read: off unless DPMS is enabled and On.
 */
static void read_power(void)
{
   long long now = steady_ms();

   if (!power_read || now < power_next_ms)
      return;
   power_next_ms = now + POWER_READ_MS;
   int off = x11_power_off(display);
   if (off >= 0)
      power_off = off;
}

/* power_wait:
 *  wait_ms cut to the next read of the power level, where there is one.
 */
static int power_wait(int wait_ms)
{
   if (!power_read)
      return wait_ms;
   long long left = power_next_ms - steady_ms();
   if (left < 1)
      left = 1;
   return left < wait_ms ? (int)left : wait_ms;
}

/* start_watching:
 *  Size and end of the target, and its drawing state. 0 when it is gone.
 */
static int start_watching(long extra_events)
{
   XWindowAttributes attr;

   x11_trap_errors();
   int ok = XGetWindowAttributes(display, target, &attr);
   XSelectInput(display, target,
                StructureNotifyMask | ExposureMask | VisibilityChangeMask | extra_events);
   if (x11_untrap_errors() || !ok)
      return 0;
   width = given_w = attr.width;
   height = given_h = attr.height;
   gone = exposed = destroyed = 0;
   input_only = (attr.c_class == InputOnly);
   hidden = (attr.map_state != IsViewable);
   watch_darkness(attr.root);
   if (x11_dc_open(&dc, display, target) != 0)
      return 0;
   return 1;
}

/* attach:
 *  The window id (0: the default screen's root) as the target, watching
 *  its size and end; creates, maps and grabs nothing. 0, or -2 when id
 *  names no window.
 */
static int attach(unsigned long id)
{
   if (id > X_ID_MAX)   /* would name another window once cut to the wire's 32 bits */
      return -2;
   target = id ? (Window)id : DefaultRootWindow(display);
   own_window = 0;
   return start_watching(0) ? 0 : -2;
}

/* create_own:
 *  A top-level window of our own, titled title, as the target: fixed_w x
 *  fixed_h that cannot be resized, or with those 0 resizable at OWN_WIDTH
 *  x OWN_HEIGHT; its close button counts as its end. 0, or -1 when it
 *  cannot be made.
 */
static int create_own(const char *title, int fixed_w, int fixed_h)
{
   XSetWindowAttributes attr;
   bool fixed = fixed_w > 0 || fixed_h > 0;
   int w = fixed ? fixed_w : OWN_WIDTH;
   int h = fixed ? fixed_h : OWN_HEIGHT;

   if (w <= 0 || h <= 0)
      return -1;
   memset(&attr, 0, sizeof(attr));
   attr.background_pixel = BlackPixel(display, DefaultScreen(display));
   target = XCreateWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)w, (unsigned)h,
                          0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attr);
   own_window = 1;
   delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
   XStoreName(display, target, title);
   XSetWMProtocols(display, target, &delete_atom, 1);
   XSizeHints *hints = fixed ? XAllocSizeHints() : NULL;
   if (hints) {
      hints->flags = PMinSize | PMaxSize;
      hints->min_width = hints->max_width = w;
      hints->min_height = hints->max_height = h;
      XSetWMNormalHints(display, target, hints);
      XFree(hints);
   }
   XMapWindow(display, target);
   return start_watching(0) ? 0 : -1;
}

/* invisible_cursor:
 *  A cursor that shows nothing, for the full-screen window.
 */
static Cursor invisible_cursor(Window w)
{
   static const char none[1] = { 0 };
   XColor black;
   memset(&black, 0, sizeof(black));
   Pixmap bits = XCreateBitmapFromData(display, w, none, 1, 1);
   Cursor c = XCreatePixmapCursor(display, bits, bits, &black, &black, 0, 0);
   XFreePixmap(display, bits);
   return c;
}

/* pointer_place:
 *  mx, my: where the pointer is now, in screen pixels.
 */
static void pointer_place(void)
{
   Window root, child;
   int wx, wy;
   unsigned int mask;

   mx = my = 0;
   XQueryPointer(display, DefaultRootWindow(display), &root, &child, &mx, &my, &wx, &wy, &mask);
}

/* reference_place:
 *  pointer_place, and whether F12 is down already.
 */
static void reference_place(void)
{
   char keys[32];

   pointer_place();
   f12_code = XKeysymToKeycode(display, XK_F12);
   XQueryKeymap(display, keys);
   f12_down = f12_code && (keys[f12_code / 8] & (1 << (f12_code % 8)));
}

/* create_full_screen:
 *  A borderless window over the whole screen (every monitor shows a part
 *  of it), above every other, titled title, the pointer hidden in it, once
 *  the keyboard and the pointer are both ours: nothing is shown while
 *  another program holds either. 0; -1 when the window cannot be made;
 *  -3 when the grabs cannot be had (what was missing in grab_missing).
 */
static int create_full_screen(const char *title)
{
   XSetWindowAttributes attr;
   int screen = DefaultScreen(display);
   Window root = DefaultRootWindow(display);

   Cursor none = invisible_cursor(root);
   grab_missing = x11_grab_input(display, none, GRAB_WAIT_MS);
   if (grab_missing) {
      XFreeCursor(display, none);
      return -3;
   }
   /* the screen's size and monitors, watched before they are asked, and
    * the windows stacked over ours; keys, buttons and motion come through
    * the grabs */
   XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
   x11_watch_screen(display, 1);
   int w = 0, h = 0;
   monitor_count = 0;
   if (!x11_screen_relayout(display, &w, &h, monitors, &monitor_count, MONITORS_MAX)) {
      w = DisplayWidth(display, screen);
      h = DisplayHeight(display, screen);
   }
   /* some servers move the pointer when asked for the monitors: asked
    * before the reference place is taken */
   reference_place();

   /* Without a background the window is mapped at once; the first
    * picture, black where nothing is drawn yet, covers it whole. A server
    * fills a 4K window with a background colour slower than the program
    * builds its scene. */
   memset(&attr, 0, sizeof(attr));
   attr.background_pixmap = None;
   attr.override_redirect = True;
   target = XCreateWindow(display, root, 0, 0, (unsigned)w, (unsigned)h, 0,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixmap | CWOverrideRedirect, &attr);
   own_window = 1;
   full_screen = 1;
   XStoreName(display, target, title);
   XDefineCursor(display, target, none);
   XFreeCursor(display, none);
   XMapRaised(display, target);
   if (!start_watching(0))
      return -1;
   x11_on_top_start(display, target);
   black_only = x11_dc_prepare(&dc, w, h) == 0;
   if (!black_only) {
      XSetWindowBackground(display, target, BlackPixel(display, screen));
      XClearWindow(display, target);
   }
   return 0;
}

/* note_input:
 *  An input that ends a full-screen run came; F12's state at that moment
 *  is the one that counts from now on.
 */
static void note_input(int f12)
{
   if (!input_seen)
      f12_at_input = f12;
   input_seen = 1;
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
      case KeyPress:
         if (ev->xkey.keycode == f12_code)
            f12_down = 1;
         note_input(f12_down);
         break;
      case KeyRelease:
         if (ev->xkey.keycode == f12_code)
            f12_down = 0;
         break;
      case ButtonPress:
         note_input(f12_down);
         break;
      case MotionNotify:
         /* input once take_events knows the server did not move it */
         if ((ev->xmotion.x_root != mx || ev->xmotion.y_root != my) && !motion_seen) {
            motion_seen = 1;
            motion_f12 = f12_down;
         }
         break;
      default:
         if (saver_event >= 0 && ev->type == saver_event + ScreenSaverNotify) {
            int state = ((const XScreenSaverNotifyEvent *)ev)->state;
            saver_on = state == ScreenSaverOn || state == ScreenSaverCycle;
         }
         break;
   }
}

/* follow_screen:
 *  After the screen's size or its monitors changed, the full-screen window
 *  covers the whole screen again and output 0 gets a new id, so that its
 *  scene is built anew for the new size and monitors.
 */
static void follow_screen(void)
{
   int w = width, h = height;

   if (!x11_screen_relayout(display, &w, &h, monitors, &monitor_count, MONITORS_MAX))
      return;
   if (w != width || h != height)
      XMoveResizeWindow(display, target, 0, 0, (unsigned)w, (unsigned)h);
   width = w;
   height = h;
   layout_id++;
}

/* take_queued:
 *  Every event that has arrived, without waiting.
 */
static void take_queued(void)
{
   while (!x11_connection_lost() && XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent ev;
      XNextEvent(display, &ev);
      if (full_screen) {
         layout_seen |= x11_screen_event(display, &ev);
         x11_on_top_event(&ev);
      }
      handle_event(&ev);
   }
}

/* take_events:
 *  Every event that has arrived, without waiting; the full-screen window
 *  then follows the screen and stays on top. The server moves the pointer
 *  itself when the monitor under it moves or shrinks: such motion, which
 *  comes with RandR's events, is no input.
 */
static void take_events(void)
{
   take_queued();
   if (full_screen && motion_seen && !layout_seen && !x11_connection_lost()) {
      /* the events that came with the motion are all in after one round trip */
      XSync(display, False);
      take_queued();
   }
   if (full_screen && !gone && !x11_connection_lost()) {
      if (layout_seen) {
         layout_seen = motion_seen = 0;
         follow_screen();
         pointer_place();
      }
      x11_on_top_keep(width, height);
   }
   if (motion_seen) {
      motion_seen = 0;
      note_input(motion_f12);
   }
   if (destroyed && !x11_connection_lost())
      XSync(display, False);
   if (x11_connection_lost())
      gone = 1;
}

static int state_bits(void)
{
   int bits = 0;

   if (gone)
      bits |= PRESENT_GONE;
   if (x11_connection_lost())
      bits |= PRESENT_GONE | PRESENT_LOST;
   if (width != given_w || height != given_h || layout_id != given_id)
      bits |= PRESENT_CHANGED;
   if (exposed)
      bits |= PRESENT_EXPOSED;
   if (hidden)
      bits |= PRESENT_HIDDEN;
   if (saver_on || power_off)
      bits |= PRESENT_DARK;
   if (input_seen)
      bits |= PRESENT_INPUT;
   if (input_seen ? f12_at_input : f12_down)
      bits |= PRESENT_F12;
   return bits;
}

static int x11_events(int wait_ms)
{
   int bits;

   if (!display)
      return PRESENT_GONE;
   take_events();
   read_power();
   bits = state_bits();
   if (!(bits & ~(PRESENT_HIDDEN | PRESENT_DARK | PRESENT_F12)) && wait_ms > 0 && !quit_requested()) {
      struct pollfd pfd[2] = {
         { ConnectionNumber(display), POLLIN, 0 },
         { quit_wake_fd(), POLLIN, 0 },
      };
      /* the flush reads what has arrived into Xlib's queue, where the
       * connection's descriptor no longer shows it: no sleep then. A raise
       * that is not yet due ends the wait when it is, and the power level
       * is read again when it is due. */
      if (XEventsQueued(display, QueuedAfterFlush) == 0)
         poll(pfd, pfd[1].fd >= 0 ? 2 : 1, x11_on_top_wait(power_wait(wait_ms)));
      if (pfd[1].revents & POLLIN) {
         char buf[16];
         while (read(pfd[1].fd, buf, sizeof(buf)) > 0) {
         }
      }
      take_events();
      read_power();
      bits = state_bits();
   }
   exposed = 0;
   x11_library_rest(bits & PRESENT_DARK);
   return bits;
}

static int x11_outputs(int *ids, RECT *places, int max)
{
   if (!display || gone)
      return 0;
   given_w = width;
   given_h = height;
   given_id = layout_id;
   int n = present_one_output(ids, places, max, width, height);
   if (n > 0)
      ids[0] = layout_id;
   return n;
}

static int x11_monitors(int id, RECT *out, int max)
{
   return present_one_output_monitors(id == layout_id ? 0 : -1, monitors,
                                      full_screen ? monitor_count : 0, out, max);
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
   if (cell_count && !x11_connection_lost())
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

/* store_cells:
 *  A frame's colours into the cells: each cell gets the colour of the
 *  first index that shows through it.
 */
static void store_cells(const frame_colours *shown)
{
   XColor colours[256];

   for (int c = 0; c < cell_count; c++) {
      uint32_t rgb = shown->xrgb[(c * 256 + cell_count - 1) / cell_count];
      colours[c].pixel = cells[c];
      colours[c].red = (unsigned short)(((rgb >> 16) & 255) * 257);
      colours[c].green = (unsigned short)(((rgb >> 8) & 255) * 257);
      colours[c].blue = (unsigned short)((rgb & 255) * 257);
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

/* drawable:
 *  Non-zero when the target can show the picture: an InputOutput window
 *  whose visual has a sound way to the palette's colours (TrueColor;
 *  StaticGray and StaticColor matched to their fixed cells; DirectColor
 *  through entries it allocates; PseudoColor and GrayScale through free
 *  cells of their colormap, which it takes). Otherwise 0, with one line
 *  in why that names the window's class or visual.
 */
static int drawable(char *why, int why_size)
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
   x11_dc_translate(pixel, bmp, cell_image);
   XPutImage(display, target, dc.gc, cell_image, 0, 0, 0, 0, (unsigned)bmp->w, (unsigned)bmp->h);
}

/* drawn_rows:
 *  The first and past-the-last rows of pic that hold an index not shown
 *  black by colours; *y0 == *y1 when there is none.
 */
static void drawn_rows(BITMAP *pic, const frame_colours *colours, int *y0, int *y1)
{
   unsigned char black[256];

   for (int i = 0; i < 256; i++)
      black[i] = (colours->xrgb[i] & 0xFFFFFFu) == 0;
   *y0 = *y1 = 0;
   for (int y = 0; y < pic->h; y++) {
      const unsigned char *row = pic->line[y];
      int x = 0;
      while (x < pic->w && black[row[x]])
         x++;
      if (x < pic->w) {
         if (*y0 == *y1)
            *y0 = y;
         *y1 = y + 1;
      }
   }
}

static void x11_show(int id, BITMAP *pic, const frame_colours *colours)
{
   if (id != layout_id || !display || gone || x11_connection_lost())
      return;
   last_pic = pic;
   if (black_only) {
      /* on a black window only the rows that are not black go up: the
       * waiting text costs its own rows, not the screen */
      int y0, y1;
      black_only = 0;
      drawn_rows(pic, colours, &y0, &y1);
      if (y1 - y0 < pic->h / 2) {
         x11_dc_draw_rows(&dc, pic, colours->xrgb, y0, y1);
         return;
      }
   }
   if (take_cells()) {
      store_cells(colours);
      put_cell_picture(pic);
   }
   else {
      x11_dc_draw(&dc, pic, colours->xrgb, 0, 0);
   }
   XFlush(display);
}

static void x11_palette(const frame_colours *colours)
{
   black_only = 0;
   if (!last_pic || !display || gone || x11_connection_lost())
      return;
   if (cell_count)
      store_cells(colours);
   else
      x11_dc_draw(&dc, last_pic, colours->xrgb, 0, 0);
   XFlush(display);
}

static void x11_close(void)
{
   x11_library_rest(0);
   last_pic = NULL;
   if (!display)
      return;
   release_cells();
   x11_dc_close(&dc);
   if (!x11_connection_lost()) {
      if (saver_root)
         XScreenSaverSelectInput(display, saver_root, 0);
      if (own_window && !destroyed && target)
         XDestroyWindow(display, target);
      else if (!destroyed && target)
         XSelectInput(display, target, NoEventMask);
      /* the input goes back once the window has gone: no key typed while
       * it still covers the screen reaches a window under it */
      if (full_screen) {
         x11_release_input(display);
         XSelectInput(display, DefaultRootWindow(display), NoEventMask);
         x11_watch_screen(display, 0);
         x11_on_top_stop();
      }
      XSync(display, False);
   }
   display = NULL;
   target = 0;
   own_window = full_screen = 0;
   saver_root = 0;
   saver_event = -1;
   saver_on = power_read = power_off = 0;
}

static int x11_open(const present_target *t, char *why, int why_size)
{
   int how = t->kind, r;

   input_seen = f12_down = f12_at_input = 0;
   monitor_count = 0;
   black_only = 0;
   layout_id = given_id = layout_seen = motion_seen = grab_missing = 0;
   display = x11_display();
   if (!display) {
      snprintf(why, (size_t)why_size, "cannot open the X display");
      return -1;
   }
   if (how == PRESENT_WINDOW || how == PRESENT_BACKGROUND)
      r = attach(how == PRESENT_WINDOW ? t->window : 0);   /* the background: the root */
   else if (how == PRESENT_OWN_WINDOW)
      r = create_own(t->title, t->width, t->height);
   else
      r = create_full_screen(t->title);
   if (r == -2) {
      snprintf(why, (size_t)why_size, "there is no window 0x%lx", t->window);
      return -1;
   }
   if (r == -3) {
      if (grab_missing & GRAB_FAILED)   /* a quit signal ends the run quietly */
         snprintf(why, (size_t)why_size, "%s",
                  x11_connection_lost() ? "the X display went away" : "");
      else
         snprintf(why, (size_t)why_size,
                  "another program kept %s for %d s: the screen is left uncovered",
                  grab_missing == GRAB_KEYBOARD  ? "the keyboard"
                  : grab_missing == GRAB_POINTER ? "the pointer"
                                                 : "the keyboard and the pointer",
                  GRAB_WAIT_MS / 1000);
      return -1;
   }
   if (r != 0) {
      snprintf(why, (size_t)why_size, "cannot open a window on the X display");
      return -1;
   }
   return drawable(why, why_size) ? 0 : -1;
}

/* x11_available:
 *  The X11 presenter is the one left to try: without a display its open
 *  says so.
 */
static bool x11_available(void)
{
   return true;
}

extern const presenter x11_presenter;
const presenter x11_presenter = {
   "x11", x11_available, x11_open, x11_outputs, x11_monitors,
   x11_events, x11_show, x11_palette, x11_close,
};
