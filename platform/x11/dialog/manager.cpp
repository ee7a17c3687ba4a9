/* The dialog manager's model: controls, their state, user actions and the
 * item messages. One dialog at a time, as the program shows one per run.
 */
#include "platform/x11/dialog/manager.h"

#include <stdio.h>
#include <string.h>

// Control i is template item i, for the first DM_MAX_CONTROLS items; the window layer reads and
// draws these same structures through x11_dm_control_at.
static dm_control controls[DM_MAX_CONTROLS];
static int control_count;
static const dlg_template *current;
// EndDialog and SendDlgItemMessageA refuse any other handle.
static HWND dialog_handle;
static DLGPROC dialog_proc;
// Stays set after x11_dm_close; only the next x11_dm_open clears it.
static int ended;
static INT_PTR end_result;

int x11_dm_kind_of(const dlg_item_template *item)
{
   switch (item->window_class) {
      case DLG_CLASS_BUTTON:
         // Button styles not in this list fall through to DM_OTHER.
         switch (item->style & BS_TYPEMASK) {
            case BS_PUSHBUTTON:      return DM_PUSH_BUTTON;
            case BS_DEFPUSHBUTTON:   return DM_DEFAULT_BUTTON;
            case BS_GROUPBOX:        return DM_GROUP_BOX;
            case BS_AUTORADIOBUTTON: return DM_RADIO;
            case BS_AUTOCHECKBOX:    return DM_CHECKBOX;
         }
         break;
      case DLG_CLASS_STATIC:
         if ((item->style & SS_TYPEMASK) == SS_BITMAP)
            return DM_PICTURE;
         return DM_TEXT;
      case DLG_CLASS_COMBOBOX:
         // Only the drop-down list style of the low two bits is drawn; other combo box styles
         // become DM_OTHER.
         if ((item->style & 0x3) == CBS_DROPDOWNLIST)
            return DM_DROP_LIST;
         break;
   }
   return DM_OTHER;
}

void x11_dm_open(const dlg_template *tmpl, HWND handle, DLGPROC proc, LPARAM param)
{
   // Zeroing leaves every image NULL and every list empty; cursel needs an explicit -1.
   memset(controls, 0, sizeof(controls));
   control_count = 0;
   for (int i = 0; i < tmpl->count && i < DM_MAX_CONTROLS; i++) {
      dm_control *c = &controls[control_count++];
      c->item = &tmpl->items[i];
      c->kind = x11_dm_kind_of(c->item);
      c->checked = BST_UNCHECKED;
      c->cursel = -1;
   }
   // Set before WM_INITDIALOG is sent, so the procedure's item messages and an EndDialog during
   // initialisation are accepted and kept.
   current = tmpl;
   dialog_handle = handle;
   dialog_proc = proc;
   ended = 0;
   end_result = 0;

   /* The focus-control handle Windows passes in wParam is not used here. */
   proc(handle, WM_INITDIALOG, 0, param);
}

void x11_dm_close(void)
{
   // Control contents remain, but with the count at 0 x11_dm_find and x11_dm_control_at return
   // NULL.
   current = NULL;
   dialog_proc = NULL;
   control_count = 0;
}

bool x11_dm_ended(INT_PTR *result)
{
   // *result is left as it was until the dialog has ended.
   if (ended && result)
      *result = end_result;
   return ended != 0;
}

int x11_dm_control_count(void)
{
   return control_count;
}

dm_control *x11_dm_control_at(int index)
{
   return (index >= 0 && index < control_count) ? &controls[index] : NULL;
}

dm_control *x11_dm_find(int id)
{
   // When ids repeat, the first control with the id answers.
   for (int i = 0; i < control_count; i++)
      if (controls[i].item->id == id)
         return &controls[i];
   return NULL;
}

INT_PTR x11_dm_command(int id, int code)
{
   // After x11_dm_close nothing is sent and 0 is returned.
   if (!dialog_proc)
      return 0;
   // For example, id 1001 with CBN_SELCHANGE (1) gives wParam 0x000103E9. lParam is 0, not a
   // control handle.
   return dialog_proc(dialog_handle, WM_COMMAND, MAKEWPARAM(id, code), 0);
}

void x11_dm_click(int id)
{
   dm_control *c = x11_dm_find(id);
   if (!c || ended)
      return;
   if (c->kind == DM_RADIO) {
      // A click on a radio button that is already checked still notifies BN_CLICKED.
      c->checked = BST_CHECKED;
      x11_dm_command(id, BN_CLICKED);
   }
   else if (c->kind == DM_CHECKBOX) {
      c->checked = (c->checked == BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED;
      x11_dm_command(id, BN_CLICKED);
   }
   else if (c->kind == DM_PUSH_BUTTON || c->kind == DM_DEFAULT_BUTTON) {
      x11_dm_command(id, BN_CLICKED);
   }
}

void x11_dm_choose(int id, int index)
{
   dm_control *c = x11_dm_find(id);
   if (!c || ended || c->kind != DM_DROP_LIST)
      return;
   // Choosing the current item sends nothing.
   if (index < 0 || index >= c->item_count || index == c->cursel)
      return;
   c->cursel = index;
   x11_dm_command(id, CBN_SELCHANGE);
}

void x11_dm_step(int id, int delta)
{
   dm_control *c = x11_dm_find(id);
   if (!c || c->kind != DM_DROP_LIST || c->item_count == 0)
      return;
   // With no selection any arrow selects item 0. With 5 items, cursel 4 and delta +1, the target 5
   // is clamped to 4, and x11_dm_choose then sends nothing because the item is already selected.
   int target = (c->cursel < 0) ? 0 : c->cursel + delta;
   if (target < 0)
      target = 0;
   if (target >= c->item_count)
      target = c->item_count - 1;
   x11_dm_choose(id, target);
}

void x11_dm_enter(void)
{
   // IDOK is used when the template has no default push button.
   int id = IDOK;
   for (int i = 0; i < control_count; i++)
      if (controls[i].kind == DM_DEFAULT_BUTTON) {
         id = controls[i].item->id;
         break;
      }
   if (!ended)
      x11_dm_command(id, BN_CLICKED);
}

void x11_dm_escape(void)
{
   // IDCANCEL is sent whether or not any control has that id.
   if (!ended)
      x11_dm_command(IDCANCEL, BN_CLICKED);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
   if (!current || dialog != dialog_handle)
      return FALSE;
   // Only records the result; the window loop sees it through x11_dm_ended after the procedure
   // returns.
   ended = 1;
   end_result = result;
   return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam)
{
   if (!current || dialog != dialog_handle)
      return 0;
   dm_control *c = x11_dm_find(id);
   if (!c)
      return 0;

   switch (message) {
      case CB_ADDSTRING:
         if (c->kind != DM_DROP_LIST)
            return 0;
         // A full list or a NULL string gives CB_ERR; longer strings are cut to 63 characters.
         if (c->item_count >= DM_MAX_ITEMS || !lparam)
            return CB_ERR;
         snprintf(c->items[c->item_count], DM_ITEM_SIZE, "%s", (const char *)lparam);
         // Returns the new item's index, so the third string added returns 2.
         return c->item_count++;

      case CB_SETCURSEL: {
         if (c->kind != DM_DROP_LIST)
            return 0;
         int index = (int)(INT_PTR)wparam;
         if (index < 0 || index >= c->item_count) {
            c->cursel = -1;          /* an invalid index clears the selection */
            return CB_ERR;
         }
         c->cursel = index;
         return index;
      }

      case CB_GETCURSEL:
         if (c->kind != DM_DROP_LIST)
            return 0;
         return (c->cursel < 0) ? CB_ERR : c->cursel;

      case BM_SETCHECK:
         if (c->kind == DM_RADIO || c->kind == DM_CHECKBOX)
            c->checked = (wparam == BST_CHECKED) ? BST_CHECKED : BST_UNCHECKED;
         return 0;

      case BM_GETCHECK:
         if (c->kind == DM_RADIO || c->kind == DM_CHECKBOX)
            return c->checked;
         return 0;

      case STM_SETIMAGE: {
         if (c->kind != DM_PICTURE || wparam != IMAGE_BITMAP)
            return 0;
         HBITMAP previous = c->image;
         c->image = (HBITMAP)lparam;
         // The first STM_SETIMAGE returns NULL, since x11_dm_open zeroed every image.
         return (LRESULT)previous;
      }
   }
   return 0;
}
