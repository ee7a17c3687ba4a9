/* Turning a dialog template's dialog units into pixels for a given font. */
#ifndef LUMIDAISY_DIALOG_LAYOUT_H
#define LUMIDAISY_DIALOG_LAYOUT_H

#include "platform/winapi.h"


#define DL_PICTURE_BORDER 1     /* WS_BORDER: one pixel on every side */
#define DL_RADIO_BOX      12    /* a radio button's circle, a check box's square, in pixels */
#define DL_RADIO_GAP      5     /* between the circle or square and the label */
#define DL_BUTTON_PAD     8     /* push button: text to either side */
#define DL_GROUP_INSET    8     /* group box title: from the frame's left end */
#define DL_ARROW_W        16    /* drop-down list: the arrow button's width */
#define DL_LINE_GAP       2     /* between lines of a multi-line text */
#define DL_MAX_CONTROLS   32

struct dl_rect {
   int x, y, w, h;
};

struct dl_layout {
   int base_x, base_y;     /* dialog base units, pixels */
   int w, h;               /* the dialog's client area */
   dl_rect rect[DL_MAX_CONTROLS];
};

/* x11_dl_base_units:
 *  Base units for the template drawn with font f: the font's average
 *  character width and height, widened as far as needed for every control's
 *  text to fit its control, with the height kept to the width in the ratio
 *  of the template's own font (13 : 6) so the template keeps its shape.
 */
void x11_dl_base_units(const dlg_template *tmpl, FONT *f, int *base_x, int *base_y);

/* x11_dl_layout_dialog:
 *  Base units, client size and every control's rectangle in pixels. A bitmap
 *  static takes its picture's size plus border (pictures are 32x32); a
 *  drop-down list's rectangle is its closed field.
 */
void x11_dl_layout_dialog(const dlg_template *tmpl, FONT *f, dl_layout *out);

/* x11_dl_field_height:
 *  Height of a drop-down list's closed field, and of one item in its list.
 */
int x11_dl_field_height(FONT *f, int base_y);
int x11_dl_item_height(FONT *f);

/* x11_dl_list_top:
 *  Where the opened list of a drop-down list whose field is field, with
 *  count items, begins in a client area client_h high: right below the
 *  field, or right above it when it would pass the client area's bottom
 *  there and has more room above.
 */
int x11_dl_list_top(const dl_rect *field, int count, FONT *f, int client_h);

#endif
