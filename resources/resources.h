/* The program's compiled-in resources: the settings dialog template, the
 * thumbnail bitmaps and the window icon. Plain data; nothing here draws.
 */
#ifndef LUMIDAISY_RESOURCES_H
#define LUMIDAISY_RESOURCES_H

#include "platform/winapi.h"

/* A palette-indexed bitmap: w x h indices into palette (0-255 components). */
struct bitmap_resource {
   int id;
   int w, h;
   int bits;                          /* bits per pixel of the stored picture */
   int colors;                        /* entries in palette */
   const unsigned char (*palette)[3];
   const unsigned char *pixels;       /* one index per pixel, row by row */
};

/* Window classes of dialog items. */
enum {
   DLG_CLASS_BUTTON,
   DLG_CLASS_STATIC,
   DLG_CLASS_COMBOBOX
};

/* One control of a dialog template; position and size in dialog units. */
struct dlg_item_template {
   int window_class;
   int id;
   const char *text;
   int x, y, cx, cy;
   DWORD style;
};

/* A dialog template: caption, font, frame style, size in dialog units and
 * the controls in tab and Z order.
 */
struct dlg_template {
   int id;
   const char *caption;
   const char *font_name;
   int point_size;
   DWORD style;
   int x, y, cx, cy;
   int count;
   const dlg_item_template *items;
};

extern const bitmap_resource bitmap_resources[];
extern const int bitmap_resource_count;
extern const dlg_template dialog_resources[];
extern const int dialog_resource_count;
extern const char *program_icon_xpm[];

/* find_bitmap_resource, find_dialog_resource:
 *  The resource with that id, or NULL.
 */
const bitmap_resource *find_bitmap_resource(int id);
const dlg_template *find_dialog_resource(int id);

#endif
