/* The Windows presenter: the library's 8-bit full-screen mode at the
 * desktop's resolution (the desktop's own depth where the display offers
 * no 8 bits), or over several monitors one window over the whole virtual
 * screen; the library's keyboard and mouse end the run. The display is
 * dark while the system or a message to the window says it is off
 * (platform/win32/power.h); the window lets the commands that darken it
 * through in either way of showing. A host's pane (PRESENT_WINDOW) or a
 * window of our own (PRESENT_OWN_WINDOW) gets the preview's window
 * instead (platform/win32/pane.h), which takes no input.
 */
#include "platform/convert.h"
#include "platform/monitors.h"
#include "platform/present.h"
#include "platform/signals.h"
#include "platform/win32/pane.h"
#include "platform/win32/power.h"
#include "platform/win32/span.h"

#include <stdio.h>
#include <string.h>

#define MONITORS_MAX 64
#define DARK_POLL_MS 100    /* input is looked at this often while dark: a display
                             * takes longer than that to light up again */

static int opened;
static int in_pane;                  /* the preview's window, not the full screen */
static int spanning;                 /* the window over several monitors */
static RECT monitors[MONITORS_MAX];  /* in the picture's coordinates */
static int monitor_count;
static int pic_w, pic_h;
static BITMAP *shown_pic;            /* the picture on the screen */
static BITMAP *converted;            /* a deeper screen's copy of it */
static int mx, my;                   /* the reference mouse position */

/* set_screen_resolution:
 *  Sets the 8-bit full-screen mode at the desktop's resolution (1024x768
 *  when it cannot be queried); where the display refuses 8 bits, a
 *  full-screen mode at the desktop's colour depth instead. 0 on success,
 *  -1 when neither can be set.
 */
int set_screen_resolution(void);

int set_screen_resolution(void)
{
   int w, h, depth;

   if (get_desktop_resolution(&w, &h) != 0) {
      w = 1024;
      h = 768;
   }
   set_color_depth(8);
   if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, w, h, 0, 0) == 0)
      return 0;

   /* Displays that no longer offer 8 bits: the desktop's depth, with the
    * picture drawn through the palette at every step. */
   depth = desktop_color_depth();
   if (depth <= 8)
      return -1;
   set_color_depth(depth);
   if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, w, h, 0, 0) != 0) {
      set_color_depth(8);
      return -1;
   }
   return 0;
}

/* mousepressed:
 *  Whether a mouse button is down or the mouse has left (mx, my).
 */
bool mousepressed(void);

bool mousepressed(void)
{
   if (mouse_b)
      return true;
   int moved = span_monitors_pointer_moved();
   if (moved >= 0)
      return moved != 0;
   return mouse_x != mx || mouse_y != my;
}

/* force_draw:
 *  Switch-in callback: copies the picture on the screen to it again. Does
 *  nothing while there is none.
 */
void force_draw(void);

void force_draw(void)
{
   BITMAP *b = shown_pic;

   /* over several monitors every step shows the whole picture anyway */
   if (!b || !screen || spanning)
      return;
   blit(converted ? converted : b, screen, 0, 0, 0, 0, b->w, b->h);
}

/* present_message:
 *  The hook before the library's window procedure, on the window's own
 *  thread: what it says of the display's power, and the spanning window's
 *  own messages. Every power message goes on.
 */
static int present_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int *result)
{
   power_note(message, wparam, lparam);
   return span_monitors_message(window, message, wparam, lparam, result);
}

/* closed_message:
 *  The hook from the end of the run until the library's exit destroys the
 *  window. The library's window procedure answers a change of activation
 *  (and the switch timer that follows one in a full-screen mode) on the
 *  window's thread by acquiring or releasing the keyboard and the mouse,
 *  while this thread releases and frees them: a change the system tells
 *  late (the window hidden, the pointer's focus moving) would reach a
 *  device being freed. Here it goes to DefWindowProc only; every other
 *  message goes on.
 */
static int closed_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int *result)
{
   if (message == WM_ACTIVATE) {
      *result = (int)DefWindowProcA(window, message, wparam, lparam);
      return 0;
   }
   if (message == WM_TIMER) {
      KillTimer(window, wparam);
      *result = 0;
      return 0;
   }
   return 1;
}

static bool win_available(void)
{
   return true;
}

/* open_pane:
 *  The preview's window for the target: in the host's pane, or of our own
 *  (640 x 480 when no size is asked for). 0, or -1 with one line in why.
 */
static int open_pane(const present_target *t, char *why, int why_size)
{
   HWND parent = t->kind == PRESENT_WINDOW ? (HWND)(uintptr_t)t->window : NULL;
   bool fixed = t->width > 0 || t->height > 0;
   int w = fixed ? t->width : 640;
   int h = fixed ? t->height : 480;

   if (t->kind == PRESENT_WINDOW && !parent) {
      snprintf(why, (size_t)why_size, "no window to show in");
      return -1;
   }
   in_pane = 1;   /* what close undoes, whatever comes of it */
   if (pane_open(parent, t->title, w, h, why, why_size) != 0)
      return -1;
   opened = 1;
   return 0;
}

static int win_open(const present_target *t, char *why, int why_size)
{
   int how = t->kind;

   if (how == PRESENT_WINDOW || how == PRESENT_OWN_WINDOW)
      return open_pane(t, why, why_size);
   if (how != PRESENT_FULL_SCREEN) {
      snprintf(why, (size_t)why_size, "Windows hosts use /s and /p");
      return -1;
   }
   /* the monitors are asked for before the graphics mode is set */
   monitor_count = get_monitor_rects(monitors, MONITORS_MAX);
   install_keyboard();
   install_mouse();
   install_timer();   /* without it rest() returns at once */
   install_quit_signals();
   set_color_depth(8);
   power_never_hold();
   win_set_msg_pre_proc(present_message);

   spanning = span_monitors_open(monitors, monitor_count, &pic_w, &pic_h) == 0;
   if (!spanning) {
      if (set_screen_resolution() != 0) {
         why[0] = '\0';
         return -1;
      }
      pic_w = SCREEN_W;
      pic_h = SCREEN_H;
   }
   opened = 1;
   set_display_switch_mode(SWITCH_BACKAMNESIA);
   set_display_switch_callback(SWITCH_IN, force_draw);
   set_window_title(t->title);
   mx = mouse_x;
   my = mouse_y;
   power_watch_open(win_get_window());
   /* the scene's own pictures are 8-bit whatever the screen is */
   set_color_depth(8);
   return 0;
}

static int win_outputs(int *ids, RECT *places, int max)
{
   if (opened && in_pane)
      pane_size(&pic_w, &pic_h);
   return opened ? present_one_output(ids, places, max, pic_w, pic_h) : 0;
}

static int win_monitors(int id, RECT *out, int max)
{
   return present_one_output_monitors(id, monitors, in_pane ? 0 : monitor_count, out, max);
}

/* input_bits:
 *  The input that ends a run, and F12.
 */
static int input_bits(void)
{
   int bits = 0;

   if (keypressed() || mousepressed())
      bits |= PRESENT_INPUT;
   if (key[KEY_F12])
      bits |= PRESENT_F12;
   if (span_monitors_changed())
      bits |= PRESENT_CLOSED;
   if (power_dark())
      bits |= PRESENT_DARK;
   return bits;
}

/* pane_bits:
 *  The preview's window: gone, or its size other than the picture's.
 */
static int pane_bits(int wait_ms)
{
   int w, h;

   if (pane_events(wait_ms))
      return PRESENT_GONE;
   pane_size(&w, &h);
   return (w != pic_w || h != pic_h) ? PRESENT_CHANGED : 0;
}

static int win_events(int wait_ms)
{
   if (in_pane)
      return pane_bits(wait_ms);
   int bits = input_bits();
   int dark = bits & PRESENT_DARK;
   DWORD start = GetTickCount();

   /* the wait ends when the display goes dark or lights up too */
   while (!(bits & ~(PRESENT_F12 | PRESENT_DARK)) && (bits & PRESENT_DARK) == dark &&
          !quit_requested() && (int)(GetTickCount() - start) < wait_ms) {
      rest((bits & PRESENT_DARK) ? DARK_POLL_MS : 1);
      bits = input_bits();
   }
   return bits;
}

/* convert_picture:
 *  pic through a frame's colours into the screen-depth copy that a deeper
 *  screen shows.
 */
static void convert_picture(BITMAP *pic, const uint32_t *xrgb)
{
   int depth = bitmap_color_depth(converted);
   unsigned long shown[256];

   for (int i = 0; i < 256; i++)
      shown[i] = (unsigned long)makecol_depth(depth, (int)(xrgb[i] >> 16) & 255,
                                              (int)(xrgb[i] >> 8) & 255, (int)xrgb[i] & 255);
   convert_8_to_pixels(pic->line[0], bitmap_stride(pic), converted->line[0],
                       bitmap_stride(converted), pic->w, pic->h, shown, (depth + 7) / 8);
}

static void win_show(int id, BITMAP *pic, const frame_colours *colours)
{
   if (id != 0 || !opened)
      return;
   shown_pic = pic;
   if (in_pane) {
      pane_show(pic, colours->xrgb);
      return;
   }
   if (spanning) {
      span_monitors_show(pic, colours->xrgb);
      return;
   }
   if (bitmap_color_depth(screen) == 8) {
      /* the 8-bit mode takes the library's 6-bit palette only */
      set_palette(colours->pal);
      blit(pic, screen, 0, 0, 0, 0, pic->w, pic->h);
      return;
   }
   if (!converted)
      converted = create_bitmap_ex(bitmap_color_depth(screen), pic->w, pic->h);
   if (!converted) {
      blit(pic, screen, 0, 0, 0, 0, pic->w, pic->h);
      return;
   }
   convert_picture(pic, colours->xrgb);
   blit(converted, screen, 0, 0, 0, 0, pic->w, pic->h);
}

static void win_palette(const frame_colours *colours)
{
   if (!opened || !shown_pic)
      return;
   if (in_pane)
      pane_cycle(colours->xrgb);
   else if (spanning)
      span_monitors_cycle(colours->xrgb);
   else if (bitmap_color_depth(screen) == 8)
      set_palette(colours->pal);   /* waits for the retrace */
   else
      win_show(0, shown_pic, colours);
}

static void win_close(void)
{
   if (in_pane) {
      pane_close();
      in_pane = 0;
      shown_pic = NULL;
      opened = 0;
      return;
   }
   power_watch_close();
   /* the window's thread leaves the input alone from here on; their
    * removal waits for that thread to come back to its loop (a change of
    * activation it is answering ends first), and comes before the window
    * is hidden, which changes the activation */
   win_set_msg_pre_proc(closed_message);
   remove_mouse();
   remove_keyboard();
   remove_display_switch_callback(force_draw);
   if (spanning)
      span_monitors_close();
   spanning = 0;
   if (converted)
      destroy_bitmap(converted);
   converted = NULL;
   shown_pic = NULL;
   opened = 0;
}

extern const presenter win32_presenter;
const presenter win32_presenter = {
   "win32", win_available, win_open, win_outputs, win_monitors,
   win_events, win_show, win_palette, win_close,
};

const presenter *const presenters[] = { &win32_presenter, NULL };
