/* Dialog 105: the settings dialog. Positions and sizes in dialog units,
 * controls in tab and Z order.
 */
#include "resources/resources.h"

#define CHILD   (WS_CHILD | WS_VISIBLE)
#define RADIO   (CHILD | WS_GROUP | BS_AUTORADIOBUTTON)
#define GROUP   (CHILD | BS_GROUPBOX)
#define PICTURE (CHILD | WS_BORDER | SS_BITMAP)

static const dlg_item_template settings_items[] = {
   { DLG_CLASS_BUTTON,   1,    "OK",                         60,  90,  50, 14, CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON },
   { DLG_CLASS_BUTTON,   2,    "Cancel",                    122,  90,  50, 14, CHILD | WS_TABSTOP | BS_PUSHBUTTON },
   { DLG_CLASS_BUTTON,   -1,   "Display Style",               5,   5, 110, 40, GROUP },
   { DLG_CLASS_BUTTON,   -1,   "Image",                     120,   5, 110, 40, GROUP },
   { DLG_CLASS_BUTTON,   -1,   "Background Cycle Direction",  5,  50, 110, 35, GROUP },
   { DLG_CLASS_BUTTON,   -1,   "Image Cycle Direction",     120,  50, 110, 35, GROUP },
   { DLG_CLASS_STATIC,   -1,   "Lumidaisy Screen Saver\nby Quillomar Software\nFree to use and share",
                                                              0, 110, 230, 26, CHILD | WS_GROUP | SS_CENTER },
   { DLG_CLASS_BUTTON,   1024, "Inward / Clockwise",         10,  60, 100, 10, RADIO },
   { DLG_CLASS_BUTTON,   1025, "Outward / Anti-clockwise",   10,  70, 100, 10, RADIO },
   { DLG_CLASS_BUTTON,   1026, "Same as Background",        127,  60,  84, 10, RADIO },
   { DLG_CLASS_BUTTON,   1027, "Opposite of Background",    127,  70,  89, 10, RADIO },
   { DLG_CLASS_STATIC,   1019, "",                            7,  14,  16, 14, PICTURE },
   { DLG_CLASS_COMBOBOX, 1013, "",                           35,  20,  75, 80, CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST },
   { DLG_CLASS_STATIC,   1028, "",                          122,  14,  16, 14, PICTURE },
   { DLG_CLASS_BUTTON,   1023, "None",                      147,  15,  33, 10, RADIO },
   { DLG_CLASS_BUTTON,   1022, "Peace Symbol",              147,  25,  61, 10, RADIO },
};

const dlg_template dialog_resources[] = {
   { 105, "Dialog", "MS Sans Serif", 8,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     0, 0, 232, 135,
     (int)(sizeof(settings_items) / sizeof(settings_items[0])), settings_items },
};

const int dialog_resource_count = 1;
