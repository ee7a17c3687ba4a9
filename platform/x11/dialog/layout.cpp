/* Dialog layout: dialog units to pixels, with base units from the font. */
#include "platform/x11/dialog/layout.h"
#include "platform/x11/dialog/manager.h"

#include <string.h>

// Pictures are drawn 32 pixels square, so with DL_PICTURE_BORDER on each side a picture control is
// 34 x 34 pixels.
#define PICTURE_SIZE 32

/* widest_line:
 *  Width in pixels of the widest line of text (lines end at '\n'), and the
 *  number of lines.
 */
static int widest_line(FONT *f, const char *text, int *lines)
{
   // A line of 256 characters or more is measured by its first 255 only.
   char line[256];
   int widest = 0, n = 0;
   const char *s = text;

   for (;;) {
      const char *end = strchr(s, '\n');
      // The last line has no '\n' and runs to the string's end, so an empty text counts as one
      // line.
      size_t len = end ? (size_t)(end - s) : strlen(s);
      if (len >= sizeof(line))
         len = sizeof(line) - 1;
      memcpy(line, s, len);
      line[len] = '\0';
      int w = text_length(f, line);
      if (w > widest)
         widest = w;
      n++;
      if (!end)
         break;
      // A text ending in '\n' gets one more, empty line counted after it.
      s = end + 1;
   }
   if (lines)
      *lines = n;
   return widest;
}

/* need_base:
 *  The least base unit (pixels per 4 or 8 dialog units, as scale says)
 *  that gives at least px pixels to units dialog units.
 */
static int need_base(int px, int units, int scale)
{
   if (units <= 0)
      return 0;
   // Rounds up. For example, px 50 over 12 units at scale 4 gives (200 + 11) / 12 = 17, and 12 *
   // 17 / 4 = 51 pixels, which is at least 50. Zero or negative units give 0, so they never raise
   // the base.
   return (px * scale + units - 1) / units;
}

void x11_dl_base_units(const dlg_template *tmpl, FONT *f, int *base_x, int *base_y)
{
   int th = text_height(f);
   // Average width of the 52 letters, truncated to whole pixels; the font height is the starting
   // base_y.
   int bx = text_length(f, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
   int by = th;

   for (int i = 0; i < tmpl->count; i++) {
      const dlg_item_template *it = &tmpl->items[i];
      int lines = 1;
      int tw = widest_line(f, it->text, &lines);
      int need_w = 0, need_h = 0;

      // Pictures, drop-down lists and other kinds keep need 0, which gives 0 from need_base, so
      // they never widen the base units.
      switch (x11_dm_kind_of(it)) {
         case DM_PUSH_BUTTON:
         case DM_DEFAULT_BUTTON:
            need_w = tw + 2 * DL_BUTTON_PAD;
            need_h = th + 8;
            break;
         case DM_RADIO:
         case DM_CHECKBOX:
            need_w = DL_RADIO_BOX + DL_RADIO_GAP + tw + 2;
            need_h = (th > DL_RADIO_BOX) ? th : DL_RADIO_BOX;
            break;
         case DM_GROUP_BOX:
            need_w = 2 * DL_GROUP_INSET + tw + 4;
            need_h = th;
            break;
         case DM_TEXT:
            need_w = tw;
            // For example, 3 lines with a text height of 10 need 3 * 10 + 2 * 2 = 34 pixels.
            need_h = lines * th + (lines - 1) * DL_LINE_GAP;
            break;
      }
      int nx = need_base(need_w, it->cx, 4);
      int ny = need_base(need_h, it->cy, 8);
      if (nx > bx) bx = nx;
      if (ny > by) by = ny;
   }

   /* keep the template's proportions: 13 : 6 like its own font */
   if (by * 6 < bx * 13)
      by = (bx * 13 + 5) / 6;
   else if (bx * 13 < by * 6)
      bx = (by * 6 + 12) / 13;

   *base_x = bx;
   *base_y = by;
}

int x11_dl_field_height(FONT *f, int base_y)
{
   // Integer division: base_y 13 gives 156 / 8 = 19 pixels, then it is raised to the text height
   // plus 8 if that is larger.
   int h = 12 * base_y / 8;          /* a list field is 12 dialog units high */
   return (h > text_height(f) + 8) ? h : text_height(f) + 8;
}

int x11_dl_item_height(FONT *f)
{
   return text_height(f) + 6;
}

int x11_dl_list_top(const dl_rect *field, int count, FONT *f, int client_h)
{
   // For example, 5 items of height 16 make a list 5 * 16 + 2 = 82 pixels high.
   int h = count * x11_dl_item_height(f) + 2;
   int below = field->y + field->h;
   // Below wins when the list fits there, or when the room below is at least the field's distance
   // from the top; only otherwise does it open above.
   if (below + h <= client_h || client_h - below >= field->y)
      return below;
   return field->y - h;
}

void x11_dl_layout_dialog(const dlg_template *tmpl, FONT *f, dl_layout *out)
{
   // Zeroes the rectangles past the template's last item.
   memset(out, 0, sizeof(*out));
   x11_dl_base_units(tmpl, f, &out->base_x, &out->base_y);
   out->w = tmpl->cx * out->base_x / 4;
   out->h = tmpl->cy * out->base_y / 8;

   // Index i here is the template's item i, the same index the manager gives control i, since both
   // stop at 32.
   for (int i = 0; i < tmpl->count && i < DL_MAX_CONTROLS; i++) {
      const dlg_item_template *it = &tmpl->items[i];
      dl_rect *r = &out->rect[i];
      r->x = it->x * out->base_x / 4;
      r->y = it->y * out->base_y / 8;
      r->w = it->cx * out->base_x / 4;
      r->h = it->cy * out->base_y / 8;

      switch (x11_dm_kind_of(it)) {
         case DM_PICTURE:
            // The template's size is replaced: 32 + 2 * 1 = 34 pixels each way.
            r->w = r->h = PICTURE_SIZE + 2 * DL_PICTURE_BORDER;
            break;
         case DM_DROP_LIST:
            // Only the height changes; the template's own cy for the item is dropped.
            r->h = x11_dl_field_height(f, out->base_y);
            break;
      }
   }
}
