/* Dialog controls on Allegro's GUI: push buttons, group boxes, centred
 * text, radio buttons, check boxes, pictures and drop-down lists.
 */
#include "platform/x11/dialog/controls.h"
#include "platform/x11/dialog/layout.h"

#include <string.h>

// Polled by drop_list's loop, which ends and closes the list as soon as this is non-zero.
volatile int x11_ctl_close_requested;

/* Presses noted by the mouse driver and not yet handled, oldest first. */
#define PRESS_QUEUE 8
// A ring of PRESS_QUEUE slots indexed by free-running counters modulo PRESS_QUEUE; press_in -
// press_out is the number waiting, and it stays right across unsigned wrap-around since 8 divides
// 2^32. For example, after 10 presses with 3 taken, the waiting ones sit in slots 3, 4, 5, 6, 7,
// 0, 1.
static volatile int press_x[PRESS_QUEUE], press_y[PRESS_QUEUE];
static volatile unsigned press_in, press_out;
static int press_already_taken;     /* the click being handled came from the queue */

// The running DIALOG array, ended by an entry whose proc is null; redraw_all marks every entry
// dirty.
static DIALOG *running;

static struct {
   int face, light, shadow, dark, text, white, select, select_text;
} col;

// makecol values depend on the colour depth in force, so this must run once the graphics mode is
// set; until then every colour in col is 0.
void x11_ctl_set_colours(void)
{
   col.face = makecol(212, 208, 200);
   col.light = makecol(255, 255, 255);
   col.shadow = makecol(128, 128, 128);
   col.dark = makecol(64, 64, 64);
   col.text = makecol(0, 0, 0);
   col.white = makecol(255, 255, 255);
   col.select = makecol(10, 36, 106);
   col.select_text = makecol(255, 255, 255);
}

void x11_ctl_set_dialog(DIALOG *objects)
{
   running = objects;
}

// Only button-down events are queued, at mouse_x and mouse_y as they stand when this is called, so
// a press shorter than the GUI's polling is still seen.
void x11_ctl_note_mouse(int flags)
{
   if (!(flags & (MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_MIDDLE_DOWN)))
      return;
   if (press_in - press_out >= PRESS_QUEUE)
      return;                         /* full: the oldest presses win */
   press_x[press_in % PRESS_QUEUE] = mouse_x;
   press_y[press_in % PRESS_QUEUE] = mouse_y;
   press_in++;
}

// Removes the oldest waiting press and hands out its position; x or y may be NULL to discard it.
// Returns false, with nothing written, when none waits.
bool x11_ctl_take_click(int *x, int *y)
{
   if (press_out == press_in)
      return false;
   if (x)
      *x = press_x[press_out % PRESS_QUEUE];
   if (y)
      *y = press_y[press_out % PRESS_QUEUE];
   press_out++;
   return true;
}

/* take_handled_press:
 *  A control handling a click takes that click's press off the queue,
 *  unless it was delivered from the queue in the first place.
 */
static void take_handled_press(void)
{
   // Without this, the press that Allegro's GUI already turned into MSG_CLICK would stay queued
   // and be taken later by x11_ctl_take_click as one more click.
   if (!press_already_taken)
      x11_ctl_take_click(NULL, NULL);
}

// The flag tells the control's take_handled_press not to remove a further press, as this one
// already came off the queue; it is cleared once the control returns.
void x11_ctl_click_object(DIALOG *d)
{
   press_already_taken = 1;
   object_message(d, MSG_CLICK, 0);
   press_already_taken = 0;
}

// Every object these handlers serve carries its dm_control in dp.
static dm_control *control_of(DIALOG *d)
{
   return (dm_control *)d->dp;
}

/* bevel:
 *  A 3D frame around (x, y, w, h): raised when up, sunken otherwise.
 */
static void bevel(BITMAP *bmp, int x, int y, int w, int h, int up)
{
   // Raised gives a light top and left edge, a dark bottom and right edge, and an inner shadow
   // line on the bottom and right. Sunken gives shadow and light outer edges with an inner dark
   // line on the top and left.
   int tl = up ? col.light : col.shadow;
   int br = up ? col.dark : col.light;
   hline(bmp, x, y, x + w - 1, tl);
   vline(bmp, x, y, y + h - 1, tl);
   hline(bmp, x, y + h - 1, x + w - 1, br);
   vline(bmp, x + w - 1, y, y + h - 1, br);
   if (up) {
      hline(bmp, x + 1, y + h - 2, x + w - 2, col.shadow);
      vline(bmp, x + w - 2, y + 1, y + h - 2, col.shadow);
   }
   else {
      hline(bmp, x + 1, y + 1, x + w - 2, col.dark);
      vline(bmp, x + 1, y + 1, y + h - 2, col.dark);
   }
}

/* dotted_rect:
 *  The keyboard focus mark: a rectangle of every other pixel.
 */
static void dotted_rect(BITMAP *bmp, int x1, int y1, int x2, int y2, int c)
{
   // The corners x2 and y2 are dotted only when the span is even: for x1 = 3 and x2 = 8 the top
   // row gets 3, 5 and 7, while the right edge still dots column 8 on every other row.
   for (int x = x1; x <= x2; x += 2) {
      putpixel(bmp, x, y1, c);
      putpixel(bmp, x, y2, c);
   }
   for (int y = y1; y <= y2; y += 2) {
      putpixel(bmp, x1, y, c);
      putpixel(bmp, x2, y, c);
   }
}

static int inside(DIALOG *d, int x, int y)
{
   // Right and bottom are exclusive: for x = 10 and w = 5, columns 10 to 14 are inside.
   return x >= d->x && x < d->x + d->w && y >= d->y && y < d->y + d->h;
}

void x11_ctl_draw_bitmap(BITMAP *dst, HBITMAP picture, int x, int y)
{
   // Draws pixel by pixel through the picture's palette, with makecol converting each entry for
   // the current depth; an index past colors falls back to entry 0.
   if (!picture)
      return;
   for (int j = 0; j < picture->h; j++)
      for (int i = 0; i < picture->w; i++) {
         int k = picture->pixels[j * picture->w + i];
         if (k >= picture->colors)
            k = 0;
         const unsigned char *c = picture->palette[k];
         putpixel(dst, x + i, y + j, makecol(c[0], c[1], c[2]));
      }
}

// Handles the dialog's background object: it paints the face colour, and it takes Enter and Esc
// through MSG_XCHAR, the keys no other object used, passing them to x11_dm_enter and
// x11_dm_escape. A click on bare background still takes its press off the queue.
int x11_ctl_frame_proc(int msg, DIALOG *d, int c)
{
   switch (msg) {
      case MSG_CLICK:
         take_handled_press();
         break;
      case MSG_DRAW:
         rectfill(gui_get_screen(), d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, col.face);
         break;
      case MSG_XCHAR:
         // c holds the scancode in its high byte and the ASCII code in its low byte, so both Enter
         // keys are matched by scancode.
         if ((c >> 8) == KEY_ENTER || (c >> 8) == KEY_ENTER_PAD) {
            x11_dm_enter();
            return D_USED_CHAR;
         }
         if ((c >> 8) == KEY_ESC) {
            x11_dm_escape();
            return D_USED_CHAR;
         }
         break;
   }
   return D_O_K;
}

// The default button and the focused one get a black outline, and the bevel and label move in by
// one pixel. Pressed draws a flat shadow frame and shifts the label 1 pixel right and down. For
// example, a 75x23 default button bevels at (x+1, y+1) over 73x21.
static void draw_button(DIALOG *d, int pressed)
{
   BITMAP *s = gui_get_screen();
   dm_control *ctl = control_of(d);
   int x = d->x, y = d->y, w = d->w, h = d->h;
   int th = text_height(font);

   rectfill(s, x, y, x + w - 1, y + h - 1, col.face);
   if (ctl->kind == DM_DEFAULT_BUTTON || (d->flags & D_GOTFOCUS)) {
      rect(s, x, y, x + w - 1, y + h - 1, col.text);
      x++; y++; w -= 2; h -= 2;
   }
   if (pressed)
      rect(s, x, y, x + w - 1, y + h - 1, col.shadow);
   else
      bevel(s, x, y, w, h, 1);
   int off = pressed ? 1 : 0;
   textout_centre_ex(s, font, ctl->item->text, x + w / 2 + off, y + (h - th) / 2 + off,
                     col.text, -1);
   if (d->flags & D_GOTFOCUS)
      dotted_rect(s, x + 3, y + 3, x + w - 4, y + h - 4, col.text);
}

/* track_press:
 *  Follows the mouse while its button is down over d, drawing d pressed
 *  while the pointer is inside. Non-zero when released inside.
 */
static int track_press(DIALOG *d, void (*draw)(DIALOG *, int))
{
   // was starts at -1 so the first pass always draws; after that d is redrawn only when the
   // pointer crosses its edge, polled every 5 ms. The press is taken off the queue first so the
   // click is not delivered twice.
   int was = -1;
   take_handled_press();
   while (gui_mouse_b()) {
      int in = inside(d, gui_mouse_x(), gui_mouse_y());
      if (in != was) {
         draw(d, in);
         was = in;
      }
      rest(5);
   }
   // Only the release position counts: pressing inside, leaving and coming back before release
   // still clicks. d is always left drawn raised.
   int in = inside(d, gui_mouse_x(), gui_mouse_y());
   draw(d, 0);
   return in;
}

// Mouse clicks count only when released inside, while Space and both Enter keys click at once.
// Focus changes return D_REDRAWME so the outline and focus mark follow the focus.
static int button_proc(int msg, DIALOG *d, int c)
{
   switch (msg) {
      case MSG_DRAW:
         draw_button(d, 0);
         break;
      case MSG_WANTFOCUS:
         return D_WANTFOCUS;
      case MSG_GOTFOCUS:
      case MSG_LOSTFOCUS:
         return D_REDRAWME;
      case MSG_CLICK:
         if (track_press(d, draw_button))
            x11_dm_click(control_of(d)->item->id);
         break;
      case MSG_CHAR:
         if ((c & 0xff) == ' ' || (c >> 8) == KEY_ENTER || (c >> 8) == KEY_ENTER_PAD) {
            x11_dm_click(control_of(d)->item->id);
            return D_USED_CHAR;
         }
         break;
   }
   return D_O_K;
}

static int group_proc(int msg, DIALOG *d, int)
{
   if (msg == MSG_CLICK)
      take_handled_press();
   if (msg != MSG_DRAW)
      return D_O_K;
   BITMAP *s = gui_get_screen();
   int th = text_height(font);
   int top = d->y + th / 2;
   const char *title = control_of(d)->item->text;

   // Two one-pixel rectangles offset by one, shadow then light, make an etched line that starts
   // half a text height down, so the title sits across the top edge.
   rect(s, d->x, top, d->x + d->w - 2, d->y + d->h - 2, col.shadow);
   rect(s, d->x + 1, top + 1, d->x + d->w - 1, d->y + d->h - 1, col.light);
   if (title[0]) {
      int tw = text_length(font, title);
      // Clears the line from 2 pixels before the title to 2 pixels after it; an empty title leaves
      // the line whole.
      rectfill(s, d->x + DL_GROUP_INSET - 2, d->y, d->x + DL_GROUP_INSET + tw + 1,
               d->y + th, col.face);
      textout_ex(s, font, title, d->x + DL_GROUP_INSET, d->y, col.text, -1);
   }
   return D_O_K;
}

static int text_proc(int msg, DIALOG *d, int)
{
   if (msg == MSG_CLICK)
      take_handled_press();
   if (msg != MSG_DRAW)
      return D_O_K;
   BITMAP *s = gui_get_screen();
   int th = text_height(font);
   const char *t = control_of(d)->item->text;
   char line[256];
   int y = d->y;

   rectfill(s, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, col.face);
   // The text is split at '\n', and each line is centred on its own row, th + DL_LINE_GAP below
   // the last. A line of 256 bytes or more is cut to 255 to fit line.
   for (;;) {
      const char *end = strchr(t, '\n');
      size_t len = end ? (size_t)(end - t) : strlen(t);
      if (len >= sizeof(line))
         len = sizeof(line) - 1;
      memcpy(line, t, len);
      line[len] = '\0';
      textout_centre_ex(s, font, line, d->x + d->w / 2, y, col.text, -1);
      if (!end)
         break;
      t = end + 1;
      y += th + DL_LINE_GAP;
   }
   return D_O_K;
}

// The circle, of radius DL_RADIO_BOX/2, sits at the left edge and is centred vertically. It is
// filled grey while pressed and gets a radius-2 dot when checked, with the label DL_RADIO_BOX +
// DL_RADIO_GAP pixels from the left.
static void draw_radio(DIALOG *d, int pressed)
{
   BITMAP *s = gui_get_screen();
   dm_control *ctl = control_of(d);
   int th = text_height(font);
   int r = DL_RADIO_BOX / 2;
   int cx = d->x + r, cy = d->y + d->h / 2;

   rectfill(s, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, col.face);
   circlefill(s, cx, cy, r, col.shadow);
   circlefill(s, cx, cy, r - 1, pressed ? col.face : col.white);
   if (ctl->checked == BST_CHECKED)
      circlefill(s, cx, cy, 2, col.text);
   textout_ex(s, font, ctl->item->text, d->x + DL_RADIO_BOX + DL_RADIO_GAP,
              d->y + (d->h - th) / 2, col.text, -1);
}

// Neither focus nor keys are handled, so a radio button takes no focus and only a mouse click
// released inside reaches x11_dm_click.
static int radio_proc(int msg, DIALOG *d, int)
{
   switch (msg) {
      case MSG_DRAW:
         draw_radio(d, 0);
         break;
      case MSG_CLICK:
         if (track_press(d, draw_radio))
            x11_dm_click(control_of(d)->item->id);
         break;
   }
   return D_O_K;
}

/* draw_checkbox:
 *  A check box: a sunken white square, ticked when checked (grey while
 *  pressed), its label beside it, and the focus mark around the label.
 */
static void draw_checkbox(DIALOG *d, int pressed)
{
   BITMAP *s = gui_get_screen();
   dm_control *ctl = control_of(d);
   int th = text_height(font);
   int b = DL_RADIO_BOX;
   int x = d->x, y = d->y + (d->h - b) / 2;
   int tx = d->x + b + DL_RADIO_GAP, ty = d->y + (d->h - th) / 2;

   rectfill(s, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, col.face);
   rectfill(s, x, y, x + b - 1, y + b - 1, pressed ? col.face : col.white);
   bevel(s, x, y, b, b, 0);
   if (ctl->checked == BST_CHECKED) {
      /* a tick: down from the left third, up to the right edge, 3 pixels thick */
      for (int i = 0; i < 3; i++) {
         // Each pass draws one leg from (x+3, y+5) down to (x+5, y+7) and one up to (x+9, y+3),
         // moved 0, 1 and 2 pixels down.
         line(s, x + 3, y + 5 + i, x + 5, y + 7 + i, col.text);
         line(s, x + 5, y + 7 + i, x + 9, y + 3 + i, col.text);
      }
   }
   textout_ex(s, font, ctl->item->text, tx, ty, col.text, -1);
   if (d->flags & D_GOTFOCUS)
      dotted_rect(s, tx - 2, ty - 1, tx + text_length(font, ctl->item->text) + 1, ty + th, col.text);
}

// Takes focus only when its template style has WS_TABSTOP; Space goes to x11_dm_click just like a
// click released inside.
static int checkbox_proc(int msg, DIALOG *d, int c)
{
   switch (msg) {
      case MSG_DRAW:
         draw_checkbox(d, 0);
         break;
      case MSG_WANTFOCUS:
         return (control_of(d)->item->style & WS_TABSTOP) ? D_WANTFOCUS : D_O_K;
      case MSG_GOTFOCUS:
      case MSG_LOSTFOCUS:
         return D_REDRAWME;
      case MSG_CLICK:
         if (track_press(d, draw_checkbox))
            x11_dm_click(control_of(d)->item->id);
         break;
      case MSG_CHAR:
         if ((c & 0xff) == ' ') {
            x11_dm_click(control_of(d)->item->id);
            return D_USED_CHAR;
         }
         break;
   }
   return D_O_K;
}

static int picture_proc(int msg, DIALOG *d, int)
{
   if (msg == MSG_CLICK)
      take_handled_press();
   if (msg != MSG_DRAW)
      return D_O_K;
   BITMAP *s = gui_get_screen();
   // The picture is drawn DL_PICTURE_BORDER pixels inside a one-pixel black frame; a NULL image
   // leaves only the frame on the face colour.
   int b = DL_PICTURE_BORDER;
   rectfill(s, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, col.face);
   rect(s, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, col.text);
   x11_ctl_draw_bitmap(s, control_of(d)->image, d->x + b, d->y + b);
   return D_O_K;
}

/* draw_arrow_button:
 *  The drop-down list's button with its downward triangle.
 */
static void draw_arrow_button(BITMAP *s, int x, int y, int w, int h)
{
   rectfill(s, x, y, x + w - 1, y + h - 1, col.face);
   bevel(s, x, y, w, h, 1);
   // The triangle points down, spanning mx-3 to mx+3 across and my-1 to my+2 down, one pixel above
   // the button's centre.
   int mx = x + w / 2, my = y + h / 2 - 1;
   triangle(s, mx - 3, my - 1, mx + 3, my - 1, mx, my + 2, col.text);
}

// Shows only the selected item, or nothing when cursel is negative, left of the arrow button,
// which sits 2 pixels inside the right edge. When focused, the text area takes the selection
// colour and a light dotted mark.
static void draw_list_field(DIALOG *d)
{
   BITMAP *s = gui_get_screen();
   dm_control *ctl = control_of(d);
   int th = text_height(font);
   int x = d->x, y = d->y, w = d->w, h = d->h;

   rectfill(s, x, y, x + w - 1, y + h - 1, col.white);
   bevel(s, x, y, w, h, 0);
   draw_arrow_button(s, x + w - 2 - DL_ARROW_W, y + 2, DL_ARROW_W, h - 4);

   int tx1 = x + 3, tx2 = x + w - 4 - DL_ARROW_W, ty = y + (h - th) / 2;
   int focused = d->flags & D_GOTFOCUS;
   if (focused)
      rectfill(s, tx1, ty - 2, tx2, ty + th + 1, col.select);
   if (ctl->cursel >= 0)
      textout_ex(s, font, ctl->items[ctl->cursel], tx1 + 2, ty,
                 focused ? col.select_text : col.text, -1);
   if (focused)
      dotted_rect(s, tx1, ty - 2, tx2, ty + th + 1, col.light);
}

// The list is item_count rows of x11_dl_item_height plus one frame line above and below, so its
// height is item_count * ih + 2, and row i starts at top + 1 + i * ih. A hover of -1 highlights
// nothing.
static void draw_list_items(DIALOG *d, int top, int hover)
{
   BITMAP *s = gui_get_screen();
   dm_control *ctl = control_of(d);
   int ih = x11_dl_item_height(font), th = text_height(font);
   int h = ctl->item_count * ih + 2;

   rectfill(s, d->x, top, d->x + d->w - 1, top + h - 1, col.white);
   rect(s, d->x, top, d->x + d->w - 1, top + h - 1, col.text);
   for (int i = 0; i < ctl->item_count; i++) {
      int y = top + 1 + i * ih;
      int fg = col.text;
      if (i == hover) {
         rectfill(s, d->x + 1, y, d->x + d->w - 2, y + ih - 1, col.select);
         fg = col.select_text;
      }
      textout_ex(s, font, ctl->items[i], d->x + 4, y + (ih - th) / 2, fg, -1);
   }
}

// Marks every object dirty so Allegro's GUI repaints the whole dialog, including what the open
// list covered; it does nothing before x11_ctl_set_dialog.
static void redraw_all(void)
{
   if (!running)
      return;
   for (DIALOG *o = running; o->proc; o++)
      o->flags |= D_DIRTY;
}

/* drop_list:
 *  Opens the list below the field (above it when the window has no room
 *  below) and follows the mouse and keys until an item is picked (mouse
 *  click or Enter) or the list is dismissed (a click elsewhere, Esc, the
 *  close button).
 */
static void drop_list(DIALOG *d, int opened_by_mouse)
{
   dm_control *ctl = control_of(d);
   int ih = x11_dl_item_height(font);
   dl_rect field = { d->x, d->y, d->w, d->h };
   int top = x11_dl_list_top(&field, ctl->item_count, font, SCREEN_H);
   int hover = ctl->cursel;
   int held = opened_by_mouse;       /* the opening press is still down */
   int done = 0;

   // Removes the press that opened the list, so the loop's x11_ctl_take_click sees only later
   // presses.
   take_handled_press();

   draw_list_items(d, top, hover);
   while (!done && !x11_ctl_close_requested) {
      int mx = gui_mouse_x(), my = gui_mouse_y();
      // A press queued since the last pass counts even when the button is already up again, and
      // uses that press's own position, so a quick click between 5 ms polls is not lost. While the
      // opening press is held, the queue is left alone.
      int quick = !held && x11_ctl_take_click(&mx, &my);
      // The frame lines are excluded. For example, with ih = 16 and top = 100, my = 120 gives
      // under = (120 - 100 - 1) / 16 = 1, the second item. Outside the list, hover keeps its last
      // row.
      int in = mx >= d->x && mx < d->x + d->w && my > top && my < top + 1 + ctl->item_count * ih;
      int under = in ? (my - top - 1) / ih : -1;

      if (in && under != hover) {
         hover = under;
         draw_list_items(d, top, hover);
      }
      // While the opening press is held, releasing over an item picks it (press, drag, release);
      // releasing elsewhere keeps the list open for a second click.
      if (held) {
         if (!gui_mouse_b()) {
            held = 0;
            if (in) {
               x11_dm_choose(ctl->item->id, under);
               done = 1;
            }
         }
      }
      else if (quick || gui_mouse_b()) {
         // A press seen only as the button being down is taken off the queue too. Any press,
         // inside or out, closes the list, and waiting for the release keeps the dialog from
         // getting the same press.
         if (!quick)
            x11_ctl_take_click(&mx, &my);   /* the press now down */
         if (in)
            x11_dm_choose(ctl->item->id, under);
         while (gui_mouse_b())
            rest(5);
         done = 1;
      }
      // readkey consumes every waiting key, and keys other than those below are dropped. Esc, F4
      // and Tab close without picking.
      while (!done && keypressed()) {
         int k = readkey() >> 8;
         if (k == KEY_UP || k == KEY_DOWN) {
            x11_dm_step(ctl->item->id, k == KEY_UP ? -1 : 1);
            // hover is read back from cursel, so the highlight shows what x11_dm_step actually
            // selected.
            hover = ctl->cursel;
            draw_list_items(d, top, hover);
         }
         else if (k == KEY_ENTER || k == KEY_ENTER_PAD) {
            x11_dm_choose(ctl->item->id, hover);
            done = 1;
         }
         else if (k == KEY_ESC || k == KEY_F4 || k == KEY_TAB) {
            done = 1;
         }
      }
      rest(5);
   }
   // Repaints after any exit, since the list was drawn straight onto the GUI screen over other
   // controls.
   redraw_all();
}

// Keys change the selection without opening the list: Up and Left step by -1, Down and Right by 1,
// and PgUp/Home and PgDn/End by -DM_MAX_ITEMS and DM_MAX_ITEMS. Alt+Down and F4 open the list with
// no press held.
static int list_proc(int msg, DIALOG *d, int c)
{
   dm_control *ctl = control_of(d);
   switch (msg) {
      case MSG_DRAW:
         draw_list_field(d);
         break;
      case MSG_WANTFOCUS:
         return D_WANTFOCUS;
      case MSG_GOTFOCUS:
      case MSG_LOSTFOCUS:
         return D_REDRAWME;
      case MSG_CLICK:
         drop_list(d, 1);
         break;
      case MSG_CHAR:
         switch (c >> 8) {
            case KEY_UP:
            case KEY_LEFT:
               x11_dm_step(ctl->item->id, -1);
               return D_USED_CHAR;
            case KEY_DOWN:
            case KEY_RIGHT:
               if (key_shifts & KB_ALT_FLAG)
                  drop_list(d, 0);
               else
                  x11_dm_step(ctl->item->id, 1);
               return D_USED_CHAR;
            case KEY_PGUP:
            case KEY_HOME:
               x11_dm_step(ctl->item->id, -DM_MAX_ITEMS);
               return D_USED_CHAR;
            case KEY_PGDN:
            case KEY_END:
               x11_dm_step(ctl->item->id, DM_MAX_ITEMS);
               return D_USED_CHAR;
            case KEY_F4:
               drop_list(d, 0);
               return D_USED_CHAR;
         }
         break;
   }
   return D_O_K;
}

int (*x11_ctl_proc_for(int kind))(int, DIALOG *, int)
{
   // Both button kinds share button_proc, which tells them apart by ctl->kind when drawing; an
   // unknown kind gives NULL.
   switch (kind) {
      case DM_PUSH_BUTTON:
      case DM_DEFAULT_BUTTON: return button_proc;
      case DM_GROUP_BOX:      return group_proc;
      case DM_RADIO:          return radio_proc;
      case DM_CHECKBOX:       return checkbox_proc;
      case DM_TEXT:           return text_proc;
      case DM_PICTURE:        return picture_proc;
      case DM_DROP_LIST:      return list_proc;
   }
   return NULL;
}
