/* The settings dialog: its procedure and the thumbnails it shows. */
#ifndef LUMIDAISY_SETTINGS_DIALOG_H
#define LUMIDAISY_SETTINGS_DIALOG_H

#include "platform/winapi.h"

/* Dialog and item ids of the settings dialog. */
#define IDD_SETTINGS       105
#define IDB_NONE           107
#define IDB_PEACE          108
#define IDB_STYLE_FIRST    109
#define IDC_STYLE_PICTURE  1019
#define IDC_STYLE_LIST     1013
#define IDC_IMAGE_PICTURE  1028
#define IDC_PEACE          1022
#define IDC_NONE           1023
#define IDC_INWARD         1024
#define IDC_OUTWARD        1025
#define IDC_SAME           1026
#define IDC_OPPOSITE       1027

extern HBITMAP bmp_none;
extern HBITMAP bmp_peace;
extern HBITMAP bmp_style[8];

/* SettingsDlgProc:
 *  The settings dialog's procedure: fills and checks the controls on
 *  WM_INITDIALOG, keeps style, image, direction and image_direction in step
 *  with the user's choices on WM_COMMAND, and ends the dialog on OK (1) and
 *  Cancel (2).
 */
INT_PTR SettingsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

#endif
