/* The settings mode: reads the settings, runs the dialog, and on OK writes
 * the dialog's choices back.
 */
#include "app/settings.h"
#include "app/modes.h"
#include "scene/scene.h"
#include "settings/config.h"
#include "platform/signals.h"
#include "platform/winapi.h"

#include <allegro.h>

#include <stdio.h>

HBITMAP bmp_none;
HBITMAP bmp_peace;
HBITMAP bmp_style[STYLE_COUNT];

/* save_settings:
 *  Writes the dialog's choices to the settings file. When that fails,
 *  tells the user, naming the file, and returns -1; the file is untouched.
 */
static int save_settings(void)
{
   if (write_config() == 0)
      return 0;
   allegro_message("The settings could not be saved to %s\n", config_file_name());
   return -1;
}

/* show_image:
 *  Shows picture in bitmap static id.
 */
static void show_image(HWND dialog, int id, HBITMAP picture)
{
   SendDlgItemMessageA(dialog, id, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)picture);
}

static void set_check(HWND dialog, int id, WPARAM state)
{
   SendDlgItemMessageA(dialog, id, BM_SETCHECK, state, 0);
}

/* The speeds the speed list offers, in percent, slowest first; the
 * default is marked as such.
 */
static const struct {
   int percent;
   const char *label;
} speed_steps[] = {
   {  25, "25%" },  {  50, "50%" },  {  75, "75%" },  { 100, "100% (default)" },
   { 150, "150%" }, { 200, "200%" }, { 300, "300%" }, { 400, "400%" },
};

#define SPEED_STEPS ((int)(sizeof(speed_steps) / sizeof(speed_steps[0])))

/* The speed of each item of the speed list, in list order. */
static int speed_items[SPEED_STEPS + 1];
static int speed_item_count;

/* add_speed_item:
 *  Appends an item for value (percent) with the given label to the speed
 *  list.
 */
static void add_speed_item(HWND dialog, int value, const char *label)
{
   if (SendDlgItemMessageA(dialog, IDC_SPEED_LIST, CB_ADDSTRING, 0, (LPARAM)label) >= 0)
      speed_items[speed_item_count++] = value;
}

/* fill_speed_list:
 *  Fills the speed list with the steps and selects speed. A speed the
 *  settings file holds that is none of the steps gets an item of its own,
 *  in its place among them, so that it shows as it is and OK keeps it.
 */
static void fill_speed_list(HWND dialog)
{
   char own[32];
   bool placed = false;
   int selected = 0;

   snprintf(own, sizeof(own), "%d%%", speed);
   speed_item_count = 0;
   for (int i = 0; i < SPEED_STEPS; i++) {
      if (!placed && speed <= speed_steps[i].percent) {
         selected = speed_item_count;
         if (speed < speed_steps[i].percent)
            add_speed_item(dialog, speed, own);
         placed = true;
      }
      add_speed_item(dialog, speed_steps[i].percent, speed_steps[i].label);
   }
   if (!placed) {
      selected = speed_item_count;
      add_speed_item(dialog, speed, own);
   }
   SendDlgItemMessageA(dialog, IDC_SPEED_LIST, CB_SETCURSEL, (WPARAM)selected, 0);
}

/* init_settings_dialog:
 *  Fills the style list and sets every control from the settings record.
 */
static void init_settings_dialog(HWND dialog)
{
   for (int i = 0; i < STYLE_COUNT; i++)
      SendDlgItemMessageA(dialog, IDC_STYLE_LIST, CB_ADDSTRING, 0, (LPARAM)style_table[i].name);
   SendDlgItemMessageA(dialog, IDC_STYLE_LIST, CB_SETCURSEL, (WPARAM)style, 0);
   show_image(dialog, IDC_STYLE_PICTURE, bmp_style[style]);

   set_check(dialog, image == 0 ? IDC_NONE : IDC_PEACE, BST_CHECKED);
   show_image(dialog, IDC_IMAGE_PICTURE, image != 0 ? bmp_peace : bmp_none);

   set_check(dialog, direction == 0 ? IDC_INWARD : IDC_OUTWARD, BST_CHECKED);
   set_check(dialog, image_direction == 0 ? IDC_OPPOSITE : IDC_SAME, BST_CHECKED);

   fill_speed_list(dialog);
   set_check(dialog, IDC_SMOOTH, smooth != 0 ? BST_CHECKED : BST_UNCHECKED);
}

/* settings_command:
 *  One WM_COMMAND: id and notification code. Returns the procedure's result.
 */
static INT_PTR settings_command(HWND dialog, int id, int code)
{
   switch (id) {
      case IDOK:
         if (save_settings() != 0)
            return TRUE;     /* stays open: the user may cancel */
         EndDialog(dialog, 1);
         return TRUE;
      case IDCANCEL:
         EndDialog(dialog, 2);
         return TRUE;
      case IDC_STYLE_LIST:
         if (code == CBN_SELCHANGE) {
            style = (int)SendDlgItemMessageA(dialog, IDC_STYLE_LIST, CB_GETCURSEL, 0, 0);
            show_image(dialog, IDC_STYLE_PICTURE, bmp_style[style]);
         }
         return 0;
      case IDC_SPEED_LIST:
         if (code == CBN_SELCHANGE) {
            int i = (int)SendDlgItemMessageA(dialog, IDC_SPEED_LIST, CB_GETCURSEL, 0, 0);
            if (i >= 0 && i < speed_item_count)
               speed = speed_items[i];
         }
         return 0;
   }

   if (code != BN_CLICKED)
      return 0;

   switch (id) {
      case IDC_PEACE:
         set_check(dialog, IDC_NONE, BST_UNCHECKED);
         show_image(dialog, IDC_IMAGE_PICTURE, bmp_peace);
         image = 1;
         break;
      case IDC_NONE:
         set_check(dialog, IDC_PEACE, BST_UNCHECKED);
         show_image(dialog, IDC_IMAGE_PICTURE, bmp_none);
         image = 0;
         break;
      case IDC_INWARD:
         set_check(dialog, IDC_OUTWARD, BST_UNCHECKED);
         direction = 0;
         break;
      case IDC_OUTWARD:
         set_check(dialog, IDC_INWARD, BST_UNCHECKED);
         direction = 1;
         break;
      case IDC_SAME:
         set_check(dialog, IDC_OPPOSITE, BST_UNCHECKED);
         image_direction = 1;
         break;
      case IDC_OPPOSITE:
         set_check(dialog, IDC_SAME, BST_UNCHECKED);
         image_direction = 0;
         break;
      case IDC_SMOOTH:
         smooth = SendDlgItemMessageA(dialog, IDC_SMOOTH, BM_GETCHECK, 0, 0) == BST_CHECKED;
         break;
   }
   return 0;
}

INT_PTR SettingsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
   switch (message) {
      case WM_INITDIALOG:
         init_settings_dialog(dialog);
         return 0;
      case WM_COMMAND:
         return settings_command(dialog, LOWORD(wparam), HIWORD(wparam));
   }
   return 0;
}

int do_settings(HINSTANCE instance, HWND parent)
{
   INT_PTR r;

   hold_quit_signals();
   allegro_init();
   install_quit_signals();
   read_config();

   bmp_peace = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_PEACE));
   bmp_none = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_NONE));
   for (int i = 0; i < STYLE_COUNT; i++)
      bmp_style[i] = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_STYLE_FIRST + i));

   /* OK has saved the settings before the dialog ended. The dialog itself
    * ends only with 1 or 2: 0 means that parent is no window to own it, and
    * then the dialog is shown without an owner. */
   r = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), parent, SettingsDlgProc, 0);
   if (r == 0 && parent)
      r = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), (HWND)0, SettingsDlgProc, 0);

   allegro_exit();
   return (int)r;
}
