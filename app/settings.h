/* The settings mode's dialog: its procedure and the thumbnails it shows. */
#ifndef LUMIDAISY_SETTINGS_DIALOG_H
#define LUMIDAISY_SETTINGS_DIALOG_H

#include "platform/winapi.h"
#include "resources/resource.h"
#include "scene/styles.h"

extern HBITMAP bmp_none;
extern HBITMAP bmp_peace;
extern HBITMAP bmp_style[STYLE_COUNT];

/* SettingsDlgProc:
 *  The settings dialog's procedure: fills and checks the controls on
 *  WM_INITDIALOG, keeps style, image, direction, image_direction, speed and
 *  smooth in step with the user's choices on WM_COMMAND, and ends the
 *  dialog on OK (1) and Cancel (2).
 */
INT_PTR SettingsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

#endif
