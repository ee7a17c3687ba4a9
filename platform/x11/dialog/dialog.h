/* The dialog services the settings mode uses: bitmap resources, the modal
 * dialog from a template, ending it, and messages to its items.
 */
#ifndef LUMIDAISY_DIALOG_H
#define LUMIDAISY_DIALOG_H

#include "platform/x11/win_types.h"

struct bitmap_resource;

typedef const bitmap_resource *HBITMAP;   /* a compiled-in picture; NULL is none */
typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

/* LoadBitmapA:
 *  The thumbnail with the given integer id; NULL when there is none.
 */
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

/* DialogBoxParamA:
 *  Shows dialog template name in a window (a transient of parent when it is
 *  not 0), sends WM_INITDIALOG with param to proc and runs until proc calls
 *  EndDialog. Returns EndDialog's result, or -1 when the template is unknown
 *  or no window can be opened (no display).
 */
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);

/* EndDialog:
 *  Ends the running dialog with result once its procedure returns. FALSE
 *  when dialog is not the running dialog.
 */
BOOL EndDialog(HWND dialog, INT_PTR result);

/* SendDlgItemMessageA:
 *  Sends one of CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL, BM_SETCHECK or
 *  STM_SETIMAGE to item id of the dialog, with the results Windows gives.
 *  Any other message, an unknown item or an item of another kind gives 0.
 */
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);

#endif
