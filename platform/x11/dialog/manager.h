/* The dialog manager's model of the one running dialog: the controls made
 * from a template, their state, and the user actions turned into the
 * messages the dialog procedure receives. Nothing here draws or needs a
 * display; the window layer shows this state and feeds it user input.
 */
#ifndef LUMIDAISY_DIALOG_MANAGER_H
#define LUMIDAISY_DIALOG_MANAGER_H

#include "platform/winapi.h"

#define DM_MAX_CONTROLS 32
#define DM_MAX_ITEMS    16
#define DM_ITEM_SIZE    64

enum dm_kind {
   DM_PUSH_BUTTON,
   DM_DEFAULT_BUTTON,
   DM_GROUP_BOX,
   DM_RADIO,
   DM_CHECKBOX,
   DM_TEXT,
   DM_PICTURE,
   DM_DROP_LIST,
   DM_OTHER
};

struct dm_control {
   const dlg_item_template *item;
   int kind;
   int checked;                                /* radio buttons, check boxes: BST_* */
   HBITMAP image;                              /* pictures */
   char items[DM_MAX_ITEMS][DM_ITEM_SIZE];     /* drop-down list */
   int item_count;
   int cursel;                                 /* -1: no selection */
};

/* x11_find_bitmap_resource, x11_find_dialog_resource:
 *  The compiled-in resource with that id, or NULL.
 */
const bitmap_resource *x11_find_bitmap_resource(int id);
const dlg_template *x11_find_dialog_resource(int id);

/* x11_dm_kind_of:
 *  The kind of control a template item makes, from its class and style.
 */
int x11_dm_kind_of(const dlg_item_template *item);

/* x11_dm_open:
 *  Makes the controls of tmpl in their initial state (unchecked, no image,
 *  empty list), then sends WM_INITDIALOG with param to proc. handle is the
 *  dialog's window handle as the procedure sees it.
 */
void x11_dm_open(const dlg_template *tmpl, HWND handle, DLGPROC proc, LPARAM param);

/* x11_dm_close:
 *  Forgets the dialog; later messages to it are ignored.
 */
void x11_dm_close(void);

/* x11_dm_ended:
 *  True once the procedure has called EndDialog; *result gets its value.
 */
bool x11_dm_ended(INT_PTR *result);

int x11_dm_control_count(void);
dm_control *x11_dm_control_at(int index);
dm_control *x11_dm_find(int id);

/* x11_dm_command:
 *  Sends WM_COMMAND (id in the low word, code in the high word) to the
 *  procedure; returns what it returns.
 */
INT_PTR x11_dm_command(int id, int code);

/* x11_dm_click:
 *  The user clicked control id: an auto radio button checks itself, an
 *  auto check box turns its check over, and both notify BN_CLICKED; a push
 *  button notifies BN_CLICKED. Others: nothing.
 */
void x11_dm_click(int id);

/* x11_dm_choose:
 *  The user picked item index of drop-down list id (mouse): a different
 *  item becomes the selection and CBN_SELCHANGE is sent.
 */
void x11_dm_choose(int id, int index);

/* x11_dm_step:
 *  Arrow keys on drop-down list id: moves the selection by delta items,
 *  stopping at the first and last item; each move sends CBN_SELCHANGE.
 */
void x11_dm_step(int id, int delta);

/* x11_dm_enter, x11_dm_escape:
 *  Enter presses the default push button (IDOK); Esc and the window's close
 *  button send IDCANCEL.
 */
void x11_dm_enter(void);
void x11_dm_escape(void);

#endif
