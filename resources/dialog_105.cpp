/* The settings dialog (IDD_SETTINGS). Positions and sizes in dialog units,
 * controls in tab and Z order.
 */
#include "platform/winapi.h"
#include "resources/resource.h"

// Every control is a visible child of the dialog; the macros below add each kind's flags to it.
#define CHILD   (WS_CHILD | WS_VISIBLE)
#define RADIO   (CHILD | WS_GROUP | BS_AUTORADIOBUTTON)
#define GROUP   (CHILD | BS_GROUPBOX)
#define PICTURE (CHILD | WS_BORDER | SS_BITMAP)
#define LIST    (CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST)
#define CHECK   (CHILD | WS_TABSTOP | BS_AUTOCHECKBOX)

// Entry order is tab and Z order. The group boxes sit side by side: x 5 to 115 and 120 to 230 in
// the 232-unit width, each holding its radio buttons, pictures and lists. OK spans x 60 to 110 and
// Cancel 122 to 172 at y 90.
static const dlg_item_template settings_items[] = {
   { DLG_CLASS_BUTTON,   IDOK,               "OK",                         60,  90,  50, 14, CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON },
   { DLG_CLASS_BUTTON,   IDCANCEL,           "Cancel",                    122,  90,  50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON },
   { DLG_CLASS_BUTTON,   IDC_STATIC,         "Display Style",               5,   5, 110, 40, GROUP },
   { DLG_CLASS_BUTTON,   IDC_STATIC,         "Image",                     120,   5, 110, 40, GROUP },
   { DLG_CLASS_BUTTON,   IDC_STATIC,         "Background Cycle Direction",  5,  50, 110, 35, GROUP },
   { DLG_CLASS_BUTTON,   IDC_STATIC,         "Image Cycle Direction",     120,  50, 110, 35, GROUP },
   { DLG_CLASS_STATIC,   IDC_STATIC,         "Lumidaisy Screen Saver\nby Quillomar Software\nFree to use and share",
                                                              0, 110, 230, 26, CHILD | WS_GROUP | SS_CENTER },
   { DLG_CLASS_BUTTON,   IDC_INWARD,         "Inward / Clockwise",         10,  60, 100, 10, RADIO },
   { DLG_CLASS_BUTTON,   IDC_OUTWARD,        "Outward / Anti-clockwise",   10,  70, 100, 10, RADIO },
   { DLG_CLASS_BUTTON,   IDC_SAME,           "Same as Background",        127,  60,  84, 10, RADIO },
   { DLG_CLASS_BUTTON,   IDC_OPPOSITE,       "Opposite of Background",    127,  70,  89, 10, RADIO },
   { DLG_CLASS_STATIC,   IDC_STYLE_PICTURE,  "",                            7,  14,  16, 14, PICTURE },
   { DLG_CLASS_COMBOBOX, IDC_STYLE_LIST,     "",                           35,  20,  75, 80, LIST },
   { DLG_CLASS_STATIC,   IDC_IMAGE_PICTURE,  "",                          122,  14,  16, 14, PICTURE },
   { DLG_CLASS_BUTTON,   IDC_NONE,           "None",                      147,  15,  33, 10, RADIO },
   { DLG_CLASS_BUTTON,   IDC_PEACE,          "Peace Symbol",              147,  25,  61, 10, RADIO },
   { DLG_CLASS_BUTTON,   IDC_STATIC,         "Cycle Speed",                 5, 140, 110, 30, GROUP },
   { DLG_CLASS_BUTTON,   IDC_STATIC,         "Cycle Smoothness",          120, 140, 110, 30, GROUP },
   { DLG_CLASS_COMBOBOX, IDC_SPEED_LIST,     "",                           10, 152, 100, 100, LIST },
   { DLG_CLASS_BUTTON,   IDC_SMOOTH,         "Smooth colour cycling",     127, 154,  96, 10, CHECK },
};

// The item count is taken from the array size, 20 entries, so adding a control needs no count
// edited by hand.
const dlg_template dialog_resources[] = {
   { IDD_SETTINGS, "Dialog", "MS Sans Serif", 8,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     0, 0, 232, 175,
     (int)(sizeof(settings_items) / sizeof(settings_items[0])), settings_items },
};

// This must equal the number of templates in dialog_resources, now one; adding a template means
// raising it too.
const int dialog_resource_count = 1;
