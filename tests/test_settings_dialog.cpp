/* The settings dialog's procedure run through the dialog manager, without a
 * display: initial control states, the WM_COMMAND table, user actions, the
 * item messages, the thumbnails and the layout.
 */
#include "platform/x11/dialog/layout.h"
#include "platform/x11/dialog/manager.h"
#include "resources/resource.h"
#include "scene/scene.h"
#include "scene/styles.h"
#include "app/settings.h"
#include "settings/config.h"
#include "tests/support/allegro_none.h"
#include "tests/support/process.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <map>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// The handle the dialog is opened under. Every item message and EndDialog call in these tests
// names it, and dialog_id + 1 stands for a handle that belongs to no open dialog.
const HWND dialog_id = 0x2a0001;

const int radio_ids[] = { IDC_NONE, IDC_PEACE, IDC_INWARD, IDC_OUTWARD, IDC_SAME, IDC_OPPOSITE };

/* The radio buttons and the smooth check box. */
const int button_ids[] = { IDC_NONE, IDC_PEACE, IDC_INWARD, IDC_OUTWARD, IDC_SAME, IDC_OPPOSITE, IDC_SMOOTH };

/* The speed list's steps, slowest first. */
const char *const speed_labels[] = { "25%", "50%", "75%", "100% (default)", "150%", "200%", "300%", "400%" };
// These run parallel to speed_labels, so index i of each names the same step. Index 0 (25), index
// 7 (400) and index 3 (100) are checked against the settings row's lo, hi and default.
const int speed_values[] = { 25, 50, 75, 100, 150, 200, 300, 400 };

// Gives -1 when no control has the id, so a missing control fails any comparison with BST_CHECKED
// or BST_UNCHECKED instead of being dereferenced.
int checked(int id)
{
   dm_control *c = x11_dm_find(id);
   return c ? c->checked : -1;
}

// Gives NULL for an unknown id. It never equals a loaded bitmap handle, so a missing picture
// control still fails the checks.
HBITMAP picture_in(int id)
{
   dm_control *c = x11_dm_find(id);
   return c ? c->image : NULL;
}

/* The items of a drop-down list, in order. */
std::vector<std::string> items_of(int id)
{
   std::vector<std::string> items;
   dm_control *c = x11_dm_find(id);
   // The `c &&` test makes an unknown id yield an empty vector, not a crash.
   for (int i = 0; c && i < c->item_count; i++)
      items.push_back(c->items[i]);
   return items;
}

/* The text of a drop-down list's selected item, "" with none. */
std::string selected_in(int id)
{
   dm_control *c = x11_dm_find(id);
   // A cursel below zero means nothing is selected; that case and an unknown id both give "".
   return (c && c->cursel >= 0) ? c->items[c->cursel] : "";
}

// Looks through setting_rows by key in a linear search. Callers ASSERT_NE the result before they
// dereference it, because an unknown key gives nullptr.
const setting_row *row_of(const char *key)
{
   for (int i = 0; i < setting_row_count; i++)
      if (strcmp(setting_rows[i].key, key) == 0)
         return &setting_rows[i];
   return nullptr;
}

// The fixture resets the global fields the dialog procedure reads at start and writes on commands,
// so each test opens the dialog from a known state.
class SettingsDialog : public ::testing::Test {
protected:
   void SetUp() override
   {
      /* OK writes the settings through the library's configuration */
      ASSERT_TRUE(init_allegro_none());
      // The tests compare handles by identity, so they depend on each LoadBitmapA call for an id
      // giving the same handle the procedure puts into its picture controls.
      bmp_peace = LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_PEACE));
      bmp_none = LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_NONE));
      for (int i = 0; i < 8; i++)
         bmp_style[i] = LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_STYLE_FIRST + i));
      // These defaults are what OkAndCancelEndWhateverTheCode and
      // OtherMessagesReturnZeroAndChangeNothing expect to find untouched: style 6, image 0, speed
      // 100, smooth 0.
      style = 6;
      image = 0;
      direction = 1;
      image_direction = 1;
      emboss_distance = 128;
      speed = 100;
      smooth = 0;
   }

   void TearDown() override
   {
      // Closes whatever dialog is still open, including one left behind when an ASSERT stops a
      // loop halfway.
      x11_dm_close();
   }

   void open_dialog(void)
   {
      const dlg_template *t = x11_find_dialog_resource(IDD_SETTINGS);
      ASSERT_NE(t, nullptr);
      // The procedure reads the global fields while it starts up, so each test sets them before
      // calling this. Being a gtest fatal assertion in a helper, the ASSERT_NE above ends only
      // this function, not the calling test.
      x11_dm_open(t, dialog_id, SettingsDlgProc, 0);
   }
};

TEST_F(SettingsDialog, ListHoldsTheStylesInTableOrderAndShowsTheChosenOne)
{
   /* the speed steps span the settings file's range, the default marked */
   const setting_row *row = row_of("speed");
   ASSERT_NE(row, nullptr);
   EXPECT_EQ(speed_values[0], row->lo);
   EXPECT_EQ(speed_values[7], row->hi);
   EXPECT_EQ(speed_values[3], row->default_value);
   // Both speed and smooth must be rows the settings file writes, since OK saves them through the
   // configuration.
   EXPECT_TRUE(row->written) << "OK writes the speed";
   ASSERT_NE(row_of("smooth"), nullptr);
   EXPECT_TRUE(row_of("smooth")->written) << "OK writes smooth";

   // For each style 0..7 the list holds the eight style_table names in table order, the cursor
   // sits on the current style, and the picture shows that style's thumbnail.
   for (int s = 0; s < 8; s++) {
      style = s;
      open_dialog();
      dm_control *list = x11_dm_find(IDC_STYLE_LIST);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->item_count, 8);
      for (int i = 0; i < 8; i++)
         EXPECT_STREQ(list->items[i], style_table[i].name) << "item " << i;
      EXPECT_EQ(list->cursel, s);
      EXPECT_EQ(picture_in(IDC_STYLE_PICTURE), bmp_style[s]);
      x11_dm_close();
   }
}

// One starting state of the fields and what the freshly opened dialog must show for it.
struct init_case {
   int image, direction, image_direction, speed, smooth;
   int on[4];                  /* the buttons that must be checked; 0: none */
   bool peace_shown;
   const char *speed_shown;    /* the speed list's selected item */
   // A speed that matches no step gets an item of its own, placed at this index among the labels.
   int own_item;               /* where the speed's own item is; -1: a step */
};

// The odd rows show that any nonzero value counts as on. Direction 2 checks Outward,
// image_direction 5 checks Same, and smooth 5 or -1 checks the box. Speed 130 gets its own "130%"
// item at index 4, between "100% (default)" and "150%". Speed 26 lands at index 1 and 399 at index
// 7.
const init_case init_cases[] = {
   { 0, 0, 0,  25, 0, { IDC_NONE,  IDC_INWARD,  IDC_OPPOSITE, 0 },     false, "25%", -1 },
   { 1, 1, 1, 400, 1, { IDC_PEACE, IDC_OUTWARD, IDC_SAME, IDC_SMOOTH }, true, "400%", -1 },
   /* odd values read from the file: a speed between steps gets its own item */
   { 0, 2, 5, 130, 5, { IDC_NONE,  IDC_OUTWARD, IDC_SAME, IDC_SMOOTH }, false, "130%", 4 },
   { 1, 0, 1, 100, 0, { IDC_PEACE, IDC_INWARD,  IDC_SAME, 0 },          true, "100% (default)", -1 },
   { 0, 1, 0,  26, -1, { IDC_NONE, IDC_OUTWARD, IDC_OPPOSITE, IDC_SMOOTH }, false, "26%", 1 },
   { 0, 1, 0, 399, 0, { IDC_NONE,  IDC_OUTWARD, IDC_OPPOSITE, 0 },     false, "399%", 7 },
};

TEST_F(SettingsDialog, InitialChecksAndImageFollowTheFields)
{
   for (const init_case &c : init_cases) {
      image = c.image;
      direction = c.direction;
      image_direction = c.image_direction;
      speed = c.speed;
      smooth = c.smooth;
      open_dialog();
      for (int id : button_ids) {
         // A button must be checked exactly when it appears among the four entries of on[], and
         // unchecked otherwise.
         bool want = id == c.on[0] || id == c.on[1] || id == c.on[2] || id == c.on[3];
         EXPECT_EQ(checked(id), want ? BST_CHECKED : BST_UNCHECKED)
            << "button " << id << " for image " << c.image << ", direction " << c.direction
            << ", image_direction " << c.image_direction << ", smooth " << c.smooth;
      }
      // Image 1 shows the peace bitmap and image 0 shows the none bitmap.
      EXPECT_EQ(picture_in(IDC_IMAGE_PICTURE), c.peace_shown ? bmp_peace : bmp_none);

      // The expected list is the eight labels, plus the speed's own text inserted at own_item. For
      // 130 that gives 25%, 50%, 75%, 100% (default), 130%, 150%, 200%, 300%, 400%.
      std::vector<std::string> want_items(std::begin(speed_labels), std::end(speed_labels));
      if (c.own_item >= 0)
         want_items.insert(want_items.begin() + c.own_item, c.speed_shown);
      EXPECT_EQ(items_of(IDC_SPEED_LIST), want_items) << "speed " << c.speed;
      EXPECT_EQ(selected_in(IDC_SPEED_LIST), c.speed_shown) << "speed " << c.speed;

      /* initialising never touches the fields */
      EXPECT_EQ(direction, c.direction);
      // Odd values such as direction 2 or smooth -1 are left as they were; the procedure only
      // reflects them in the controls.
      EXPECT_EQ(image_direction, c.image_direction);
      EXPECT_EQ(speed, c.speed);
      EXPECT_EQ(smooth, c.smooth);
      x11_dm_close();
   }
}

// One WM_COMMAND sent to the dialog and the fields, cleared partner and image picture expected
// afterwards.
struct command_case {
   int id;
   int code;
   int field_image, field_direction, field_image_direction, field_smooth;   /* after the command */
   int unchecked;              /* partner the procedure clears; 0: none */
   // This holds a pointer because the table is built before SetUp loads the bitmaps. The handle is
   // read through it only once the test runs.
   HBITMAP *image_shown;       /* in 1028 afterwards */
};

/* Start: image 1, direction 1, image_direction 0, smooth 0, every radio
 * and the check box checked, so that a cleared partner shows and smooth
 * follows the box's state, not its own value.
 */
const command_case command_cases[] = {
   { IDC_PEACE,    BN_CLICKED, 1, 1, 0, 0, IDC_NONE,     &bmp_peace },
   { IDC_NONE,     BN_CLICKED, 0, 1, 0, 0, IDC_PEACE,    &bmp_none },
   { IDC_INWARD,   BN_CLICKED, 1, 0, 0, 0, IDC_OUTWARD,  &bmp_peace },
   { IDC_OUTWARD,  BN_CLICKED, 1, 1, 0, 0, IDC_INWARD,   &bmp_peace },
   { IDC_SAME,     BN_CLICKED, 1, 1, 1, 0, IDC_OPPOSITE, &bmp_peace },
   { IDC_OPPOSITE, BN_CLICKED, 1, 1, 0, 0, IDC_SAME,     &bmp_peace },
   { IDC_SMOOTH,   BN_CLICKED, 1, 1, 0, 1, 0,            &bmp_peace },
   /* another notification changes nothing */
   { IDC_NONE,     5,          1, 1, 0, 0, 0,            &bmp_peace },
   { IDC_INWARD,   1,          1, 1, 0, 0, 0,            &bmp_peace },
   { IDC_SAME,     0x300,      1, 1, 0, 0, 0,            &bmp_peace },
   { IDC_PEACE,    1,          1, 1, 0, 0, 0,            &bmp_peace },
   { IDC_SMOOTH,   1,          1, 1, 0, 0, 0,            &bmp_peace },
   /* ids the procedure does not know */
   { 999,          BN_CLICKED, 1, 1, 0, 0, 0,            &bmp_peace },
   { IDC_STYLE_PICTURE, BN_CLICKED, 1, 1, 0, 0, 0,       &bmp_peace },
};

TEST_F(SettingsDialog, RadioCommandsClearThePartnerAndSetTheField)
{
   for (const command_case &c : command_cases) {
      image = 1;
      direction = 1;
      image_direction = 0;
      smooth = 0;
      open_dialog();
      for (int id : button_ids)
         SendDlgItemMessageA(dialog_id, id, BM_SETCHECK, BST_CHECKED, 0);

      // Zero means the procedure did not end the dialog. For example, IDC_SAME with BN_CLICKED
      // sets image_direction to 1 and clears IDC_OPPOSITE.
      EXPECT_EQ(x11_dm_command(c.id, c.code), 0) << "id " << c.id << " code " << c.code;
      EXPECT_EQ(image, c.field_image) << "id " << c.id << " code " << c.code;
      EXPECT_EQ(direction, c.field_direction) << "id " << c.id << " code " << c.code;
      EXPECT_EQ(image_direction, c.field_image_direction) << "id " << c.id << " code " << c.code;
      EXPECT_EQ(smooth, c.field_smooth) << "id " << c.id << " code " << c.code;
      // No radio or check box command may touch the speed, which SetUp left at 100.
      EXPECT_EQ(speed, 100) << "id " << c.id << " code " << c.code;
      for (int id : button_ids)
         EXPECT_EQ(checked(id), id == c.unchecked ? BST_UNCHECKED : BST_CHECKED)
            << "button " << id << " after id " << c.id << " code " << c.code;
      EXPECT_EQ(picture_in(IDC_IMAGE_PICTURE), *c.image_shown) << "id " << c.id;
      EXPECT_FALSE(x11_dm_ended(NULL));
      x11_dm_close();
   }
}

/* A list's field before, the item selected, and the value it stands for. */
struct list_case {
   // field points at the global the list writes, so one table covers both the style and the speed
   // lists.
   int id;
   int *field;
   int before;
   int pick;
   int picked;
};

// Speed 130 adds its own item at index 4. Picking 5 there gives 150 and picking 4 gives 130 back,
// while with speed 100 index 6 is plainly 300.
const list_case list_cases[] = {
   { IDC_STYLE_LIST, &style, 6, 3, 3 },
   { IDC_SPEED_LIST, &speed, 100, 6, 300 },
   { IDC_SPEED_LIST, &speed, 130, 5, 150 },   /* after the speed's own item */
   { IDC_SPEED_LIST, &speed, 130, 4, 130 },   /* the speed's own item */
   { IDC_SPEED_LIST, &speed, 100, 0, 25 },
};

TEST_F(SettingsDialog, ListCommandTakesTheSelectionOnlyOnSelChange)
{
   // Only CBN_SELCHANGE may change the field; the codes 0, 2 and 9 must leave it at its starting
   // value.
   const int codes[] = { CBN_SELCHANGE, 0, 2, 9 };
   for (const list_case &c : list_cases)
      for (int code : codes) {
         *c.field = c.before;
         open_dialog();
         // Moving the selection alone changes no field. The change comes only from the command
         // sent next.
         SendDlgItemMessageA(dialog_id, c.id, CB_SETCURSEL, c.pick, 0);
         EXPECT_EQ(x11_dm_command(c.id, code), 0);
         int want = (code == CBN_SELCHANGE) ? c.picked : c.before;
         EXPECT_EQ(*c.field, want) << "list " << c.id << " item " << c.pick << " code " << code;
         // The style picture must match the current style after every command, including those
         // sent to the speed list.
         EXPECT_EQ(picture_in(IDC_STYLE_PICTURE), bmp_style[style]) << "code " << code;
         x11_dm_close();
      }
}

TEST_F(SettingsDialog, OkAndCancelEndWhateverTheCode)
{
   // OK ends the dialog with 1 and Cancel with 2, whatever notification code the command carries.
   struct { int id, code; INT_PTR result; } cases[] = {
      { IDOK, BN_CLICKED, 1 }, { IDOK, 7, 1 }, { IDOK, CBN_SELCHANGE, 1 },
      { IDCANCEL, BN_CLICKED, 2 }, { IDCANCEL, 0x1234, 2 },
   };
   for (const auto &c : cases) {
      open_dialog();
      EXPECT_NE(x11_dm_command(c.id, c.code), 0);
      INT_PTR r = 0;
      EXPECT_TRUE(x11_dm_ended(&r)) << "id " << c.id << " code " << c.code;
      EXPECT_EQ(r, c.result);
      // Ending the dialog leaves the fields as they were, since nothing was changed before it.
      EXPECT_EQ(style, 6);
      EXPECT_EQ(image, 0);
      EXPECT_EQ(speed, 100);
      EXPECT_EQ(smooth, 0);
      x11_dm_close();
   }
}

TEST_F(SettingsDialog, OtherMessagesReturnZeroAndChangeNothing)
{
   open_dialog();
   // wParam carries IDOK's id, so this also shows that these messages are not treated as commands.
   const UINT messages[] = { 0x000F /* paint */, 0x0010 /* close */, 0x0200, WM_INITDIALOG + 2 };
   for (UINT m : messages)
      EXPECT_EQ(SettingsDlgProc(dialog_id, m, MAKEWPARAM(IDOK, 0), 0), 0) << "message " << m;
   EXPECT_FALSE(x11_dm_ended(NULL));
   EXPECT_EQ(style, 6);
   EXPECT_EQ(direction, 1);
}

TEST_F(SettingsDialog, UserClicksCheckTheButtonAndTheProcedureTheRest)
{
   open_dialog();
   // A click checks the radio itself; the procedure then clears the partner, sets the field and
   // swaps the picture.
   x11_dm_click(IDC_PEACE);
   EXPECT_EQ(checked(IDC_PEACE), BST_CHECKED);
   EXPECT_EQ(checked(IDC_NONE), BST_UNCHECKED);
   EXPECT_EQ(image, 1);
   EXPECT_EQ(picture_in(IDC_IMAGE_PICTURE), bmp_peace);

   x11_dm_click(IDC_INWARD);
   EXPECT_EQ(checked(IDC_INWARD), BST_CHECKED);
   EXPECT_EQ(checked(IDC_OUTWARD), BST_UNCHECKED);
   EXPECT_EQ(direction, 0);

   /* an already checked button: same value again, partner stays clear */
   x11_dm_click(IDC_INWARD);
   EXPECT_EQ(checked(IDC_INWARD), BST_CHECKED);
   EXPECT_EQ(checked(IDC_OUTWARD), BST_UNCHECKED);
   EXPECT_EQ(direction, 0);

   // Opposite sets image_direction to 0 and clears Same.
   x11_dm_click(IDC_OPPOSITE);
   EXPECT_EQ(image_direction, 0);
   EXPECT_EQ(checked(IDC_SAME), BST_UNCHECKED);

   /* the check box turns over with every click, smooth with it */
   for (int want : { 1, 0, 1 }) {
      x11_dm_click(IDC_SMOOTH);
      EXPECT_EQ(checked(IDC_SMOOTH), want ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(smooth, want);
   }

   /* clicks on a group box or a picture do nothing */
   x11_dm_click(-1);
   x11_dm_click(IDC_STYLE_PICTURE);
   EXPECT_FALSE(x11_dm_ended(NULL));
}

TEST_F(SettingsDialog, ListChoicesAndArrowKeysNotifyEachChange)
{
   style = 6;
   open_dialog();

   // A step moves the selection by one item and notifies it like a user choice, so the field and
   // the picture follow.
   x11_dm_step(IDC_STYLE_LIST, 1);
   EXPECT_EQ(style, 7);
   EXPECT_EQ(picture_in(IDC_STYLE_PICTURE), bmp_style[7]);
   x11_dm_step(IDC_STYLE_LIST, 1);                 /* at the last item: stays */
   EXPECT_EQ(style, 7);
   for (int want = 6; want >= 0; want--) {
      x11_dm_step(IDC_STYLE_LIST, -1);
      EXPECT_EQ(style, want);
      EXPECT_EQ(picture_in(IDC_STYLE_PICTURE), bmp_style[want]);
   }
   // At the first item a step down keeps style at 0.
   x11_dm_step(IDC_STYLE_LIST, -1);
   EXPECT_EQ(style, 0);

   x11_dm_choose(IDC_STYLE_LIST, 5);
   EXPECT_EQ(style, 5);
   EXPECT_EQ(picture_in(IDC_STYLE_PICTURE), bmp_style[5]);
   x11_dm_choose(IDC_STYLE_LIST, 8);               /* no such item */
   EXPECT_EQ(style, 5);

   /* every speed step, down from the default to the first and up to the last */
   EXPECT_EQ(speed, 100);
   // Stepping down from the default at index 3 walks 75, 50, 25. Stepping up from index 1 then
   // reaches every step through 400.
   for (int i = 2; i >= 0; i--) {
      x11_dm_step(IDC_SPEED_LIST, -1);
      EXPECT_EQ(speed, speed_values[i]);
   }
   for (int i = 1; i < 8; i++) {
      x11_dm_step(IDC_SPEED_LIST, 1);
      EXPECT_EQ(speed, speed_values[i]);
      EXPECT_EQ(selected_in(IDC_SPEED_LIST), speed_labels[i]);
   }
   // At the last step a further step up keeps 400.
   x11_dm_step(IDC_SPEED_LIST, 1);
   EXPECT_EQ(speed, 400);
   // Choosing the speed list leaves the style field as it was.
   x11_dm_choose(IDC_SPEED_LIST, 3);
   EXPECT_EQ(speed, 100);
   EXPECT_EQ(style, 5);
}

TEST_F(SettingsDialog, EnterIsOkEscapeIsCancel)
{
   // Captureless lambdas convert to the plain function pointer that act holds.
   struct { void (*act)(void); INT_PTR result; } cases[] = {
      { x11_dm_enter, 1 }, { x11_dm_escape, 2 },
      { [] { x11_dm_click(IDOK); }, 1 }, { [] { x11_dm_click(IDCANCEL); }, 2 },
   };
   for (const auto &c : cases) {
      open_dialog();
      c.act();
      INT_PTR r = 0;
      ASSERT_TRUE(x11_dm_ended(&r));
      EXPECT_EQ(r, c.result);
      x11_dm_close();
   }
}

TEST_F(SettingsDialog, ItemMessagesAnswerAsWindowsDoes)
{
   open_dialog();
   const HWND h = dialog_id;
   // The cursor starts on item 6 because the style is 6.
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_STYLE_LIST, CB_GETCURSEL, 0, 0), 6);
   // CB_ADDSTRING answers the new item's index: 8, after the eight styles.
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_STYLE_LIST, CB_ADDSTRING, 0, (LPARAM) "Extra"), 8);
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_STYLE_LIST, CB_SETCURSEL, 8, 0), 8);
   // An index past the last item answers CB_ERR and leaves no selection, which CB_GETCURSEL then
   // reports as CB_ERR.
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_STYLE_LIST, CB_SETCURSEL, 9, 0), CB_ERR);
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_STYLE_LIST, CB_GETCURSEL, 0, 0), CB_ERR);
   // STM_SETIMAGE answers the image it replaces: the none bitmap, since image is 0.
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_IMAGE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                                 (LPARAM)bmp_peace), (LRESULT)bmp_none);
   EXPECT_EQ(picture_in(IDC_IMAGE_PICTURE), bmp_peace);
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_SMOOTH, BM_GETCHECK, 0, 0), BST_UNCHECKED);
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_SMOOTH, BM_SETCHECK, BST_CHECKED, 0), 0);
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_SMOOTH, BM_GETCHECK, 0, 0), BST_CHECKED);
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_NONE, BM_GETCHECK, 0, 0), BST_CHECKED);
   // A check query sent to a list answers 0.
   EXPECT_EQ(SendDlgItemMessageA(h, IDC_STYLE_LIST, BM_GETCHECK, 0, 0), 0);
   EXPECT_EQ(smooth, 0) << "only a click sets smooth";

   /* another dialog's handle, an unknown item, a message for another kind */
   EXPECT_EQ(SendDlgItemMessageA(h + 1, IDC_NONE, BM_SETCHECK, BST_CHECKED, 0), 0);
   EXPECT_EQ(SendDlgItemMessageA(h, 4242, CB_GETCURSEL, 0, 0), 0);
   // Messages for another kind of control are ignored, so IDC_PEACE stays unchecked and IDC_NONE
   // stays checked.
   SendDlgItemMessageA(h, IDC_STYLE_LIST, BM_SETCHECK, BST_CHECKED, 0);
   SendDlgItemMessageA(h, IDC_PEACE, CB_SETCURSEL, 0, 0);
   EXPECT_EQ(checked(IDC_PEACE), BST_UNCHECKED);
   EXPECT_EQ(checked(IDC_NONE), BST_CHECKED);
   // EndDialog on a foreign handle fails and leaves this dialog open.
   EXPECT_FALSE(EndDialog(h + 1, 1));
   EXPECT_FALSE(x11_dm_ended(NULL));
}

/* Probe pixels of the thumbnails against their descriptions. */
struct probe_case {
   int id;
   int x, y;
   const char *what;
   bool (*holds)(const unsigned char *rgb);
};

// Each test checks ranges on the palette entry's bytes, in the same byte order pixel returns them.
// The loose bounds accept shading within a thumbnail.
bool black(const unsigned char *c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
bool white(const unsigned char *c) { return c[0] == 255 && c[1] == 255 && c[2] == 255; }
bool orange(const unsigned char *c) { return c[0] > 200 && c[1] > 60 && c[1] < 180 && c[2] < 60; }
bool green(const unsigned char *c) { return c[1] > 180 && c[0] < 120 && c[2] < 120; }
bool crimson(const unsigned char *c) { return c[0] > 100 && c[1] < 40 && c[2] > 20 && c[2] < 100; }
bool reddish(const unsigned char *c) { return c[0] > 180 && c[1] < 80 && c[2] < 60; }
bool yellowish(const unsigned char *c) { return c[0] > 200 && c[1] > 150 && c[2] < 80; }
bool teal(const unsigned char *c) { return c[0] < 40 && c[1] > 50 && c[1] < 140 && c[2] > 50 && c[2] < 140; }
bool dark_green(const unsigned char *c) { return c[0] < 40 && c[1] > 80 && c[1] < 160 && c[2] < 40; }
bool blue(const unsigned char *c) { return c[2] > 200 && c[0] < 80 && c[1] < 80; }
bool yellow_green(const unsigned char *c) { return c[1] > c[2] + 60 && c[0] > 40 && c[1] > 80; }

// Every probe lies inside 0..31, the only range pixel may be given, since it does no bounds check.
const probe_case probes[] = {
   { 107,  0,  0, "black", black },      { 107, 16, 16, "black", black },
   { 108, 16,  0, "black corner", black },
   { 108, 16,  2, "white ring at the top", white },
   { 108, 16, 16, "white bar", white },   { 108,  8,  8, "black inside", black },
   { 109,  0,  0, "orange corner", orange }, { 109, 16, 16, "green centre", green },
   { 110,  0, 16, "crimson rim", crimson },  { 110, 15, 15, "orange centre", orange },
   { 111,  0, 15, "red outside", reddish },  { 111, 16, 16, "yellowish centre", yellowish },
   { 112,  2,  2, "green", green },           { 112, 16, 16, "teal disc", teal },
   { 113,  1,  1, "green", green },           { 113, 16, 16, "darker green square", dark_green },
   { 115, 16,  2, "blue above", blue },       { 115, 29, 16, "red to the right", reddish },
   { 115, 16, 29, "yellow below", yellowish }, { 115,  2, 16, "green to the left", green },
   { 116,  5,  7, "yellow-green", yellow_green }, { 116, 20, 25, "yellow-green", yellow_green },
};

const unsigned char *pixel(HBITMAP b, int x, int y)
{
   // Pixels are stored row by row with w per row, so (x, y) is entry y * w + x. That entry is a
   // palette index, turned here into the palette's colour bytes.
   return b->palette[b->pixels[y * b->w + x]];
}

TEST(Thumbnails, TenPicturesOf32x32MatchingTheirDescriptions)
{
   for (int id = 107; id <= 116; id++) {
      HBITMAP b = LoadBitmapA(NULL, MAKEINTRESOURCEA(id));
      ASSERT_NE(b, nullptr) << "id " << id;
      EXPECT_EQ(b->w, 32);
      EXPECT_EQ(b->h, 32);
      // Thumbnail 107 uses 4 bits per pixel and the others use 8. The palette may be shorter than
      // the bit depth allows.
      EXPECT_EQ(b->bits, id == 107 ? 4 : 8) << "id " << id;
      EXPECT_LE(b->colors, 1 << b->bits);
      // Every pixel indexes inside the palette, which keeps the probe lookups below in bounds.
      for (int i = 0; i < 32 * 32; i++)
         ASSERT_LT(b->pixels[i], b->colors) << "id " << id;
   }
   // The ids just outside 107..116, and a name that is not an integer resource, all find no
   // bitmap.
   EXPECT_EQ(LoadBitmapA(NULL, MAKEINTRESOURCEA(106)), nullptr);
   EXPECT_EQ(LoadBitmapA(NULL, MAKEINTRESOURCEA(117)), nullptr);
   EXPECT_EQ(LoadBitmapA(NULL, "BITMAP"), nullptr);

   for (const probe_case &p : probes) {
      const unsigned char *c = pixel(LoadBitmapA(NULL, MAKEINTRESOURCEA(p.id)), p.x, p.y);
      EXPECT_TRUE(p.holds(c)) << "id " << p.id << " at " << p.x << "," << p.y << " should be "
                              << p.what << ", is " << (int)c[0] << "," << (int)c[1] << ","
                              << (int)c[2];
   }
}

TEST(Thumbnails, PeaceSymbolHasGreyEdgesAndNoiseVaries)
{
   HBITMAP peace = LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_PEACE));
   int grey = 0;
   for (int i = 0; i < 32 * 32; i++) {
      const unsigned char *c = peace->palette[peace->pixels[i]];
      // A grey is a pixel whose three bytes are equal and lie strictly between 0 and 255. More
      // than 20 of them show shaded edges.
      if (c[0] > 0 && c[0] < 255 && c[0] == c[1] && c[1] == c[2])
         grey++;
   }
   EXPECT_GT(grey, 20);

   HBITMAP noise = LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_STYLE_FIRST + 7));
   int changes = 0;
   // Of the 1023 pairs of neighbouring pixels in the noise thumbnail, more than 500 must differ.
   for (int i = 1; i < 32 * 32; i++)
      changes += noise->pixels[i] != noise->pixels[i - 1];
   EXPECT_GT(changes, 500);
}

TEST(DialogLayout, TemplateKeepsItsShapeAndEveryControlFits)
{
   const dlg_template *t = x11_find_dialog_resource(IDD_SETTINGS);
   ASSERT_NE(t, nullptr);
   EXPECT_STREQ(t->caption, "Dialog");
   // The template holds twenty controls; the loop below and the resource script comparison rely on
   // that count.
   ASSERT_EQ(t->count, 20);

   dl_layout l;
   x11_dl_layout_dialog(t, font, &l);

   /* the template's shape as its own font (base units 6 x 13) gives it */
   double want = (t->cx * 6.0 / 4) / (t->cy * 13.0 / 8);
   // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
   // base height. For example, cx 200 and cy 100 give 300 / 162.5, about 1.85, and the layout must
   // match within 5%.
   EXPECT_NEAR((double)l.w / l.h, want, want * 0.05);
   // The laid-out base units are at least one character of the font wide and one line high.
   EXPECT_GE(l.base_x, text_length(font, "x"));
   EXPECT_GE(l.base_y, text_height(font));

   for (int i = 0; i < t->count; i++) {
      const dl_rect &r = l.rect[i];
      const dlg_item_template &it = t->items[i];
      EXPECT_GE(r.x, 0) << it.id;
      EXPECT_GE(r.y, 0) << it.id;
      EXPECT_LE(r.x + r.w, l.w) << "control " << i << " \"" << it.text << "\"";
      if (it.y + it.cy <= t->cy) {   /* the credits text reaches one unit past the frame */
         EXPECT_LE(r.y + r.h, l.h) << "control " << i << " \"" << it.text << "\"";
      }
      int kind = x11_dm_kind_of(&it);
      if (kind == DM_PICTURE) {
         // Pictures are 34 x 34, two pixels larger than the 32 x 32 thumbnails.
         EXPECT_EQ(r.w, 34);
         EXPECT_EQ(r.h, 34);
      }
      else if (kind == DM_RADIO || kind == DM_CHECKBOX) {
         // A radio or check box must be wide enough for its box, the gap and its whole text.
         EXPECT_LE(DL_RADIO_BOX + DL_RADIO_GAP + text_length(font, it.text), r.w) << it.text;
      }
      else if (kind == DM_DROP_LIST) {
         /* opened with one item more than the steps, it stays in the window */
         int top = x11_dl_list_top(&r, 9, font, l.h);
         EXPECT_GE(top, 0) << it.id;
         EXPECT_LE(top + 9 * x11_dl_item_height(font) + 2, l.h) << it.id;
         EXPECT_TRUE(top >= r.y + r.h || top + 9 * x11_dl_item_height(font) + 2 <= r.y)
            << "list " << it.id << " covers its field";
      }
      else if (kind == DM_PUSH_BUTTON || kind == DM_DEFAULT_BUTTON) {
         // A push button needs its text width plus four.
         EXPECT_LE(text_length(font, it.text) + 4, r.w) << it.text;
      }
      else if (kind == DM_TEXT) {
         // A static text needs room below its top for three lines and two line gaps.
         EXPECT_LE(r.y + 3 * text_height(font) + 2 * DL_LINE_GAP, l.h);
      }
   }
}

/* ---- the Windows resource script holds the same dialog ---- */

typedef std::map<std::string, std::string> define_map;

/* read_defines:
 *  Every "#define NAME VALUE" of the file at path into defines, the value
 *  without its trailing comment.
 */
void read_defines(const std::string &path, define_map *defines)
{
   // An empty or unreadable file fails at once, so a wrong path cannot pass as a file with no
   // defines.
   std::string text = read_file(path);
   ASSERT_FALSE(text.empty()) << path;
   size_t at = 0;
   while ((at = text.find("#define ", at)) != std::string::npos) {
      size_t eol = text.find('\n', at);
      // Takes the text after "#define " (eight characters) up to the line's end. On a last line
      // without a newline, eol is npos: substr stops at the end of the text and the next find ends
      // the loop.
      std::string line = text.substr(at + 8, eol - at - 8);
      at = eol;
      size_t comment = line.find("/*");
      if (comment != std::string::npos)
         line.erase(comment);
      size_t blank = line.find_first_of(" \t");
      // A define with no value, such as a guard macro, has no blank and is skipped.
      if (blank == std::string::npos)
         continue;
      std::string name = line.substr(0, blank);
      std::string value = line.substr(blank);
      value.erase(0, value.find_first_not_of(" \t"));
      // Trailing '\r' is trimmed too, so files with CRLF line ends give the same values.
      value.erase(value.find_last_not_of(" \t\r") + 1);
      (*defines)[name] = value;
   }
}

/* evaluate:
 *  A resource script expression: numbers and defined names joined by '|',
 *  in any parentheses, a number possibly negative. Adds a failure for a
 *  name it does not know.
 */
long evaluate(const std::string &expr, const define_map &defines, int depth = 0)
{
   // Parentheses are dropped, so "(0x10 | 3)" reads as "0x10 | 3" and gives 19.
   std::string flat;
   for (char c : expr)
      if (c != '(' && c != ')')
         flat += c;
   long value = 0;
   size_t from = 0;
   for (;;) {
      size_t bar = flat.find('|', from);
      std::string term = flat.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
      term.erase(0, term.find_first_not_of(" \t\n"));
      term.erase(term.find_last_not_of(" \t\n") + 1);
      // strtol with base 0 also takes hex "0x" and leading-zero octal numbers.
      if (!term.empty() && (isdigit((unsigned char)term[0]) || term[0] == '-')) {
         value |= strtol(term.c_str(), NULL, 0);
      }
      else {
         define_map::const_iterator d = defines.find(term);
         // A name defined through itself stops after eight levels and is reported like an unknown
         // name. An empty term, such as one after a trailing '|', is reported the same way.
         if (d == defines.end() || depth > 8) {
            ADD_FAILURE() << "unknown name '" << term << "' in " << expr;
            return 0;
         }
         // A name's value is evaluated as an expression in turn, so defines built from other
         // defines resolve.
         value |= evaluate(d->second, defines, depth + 1);
      }
      if (bar == std::string::npos)
         return value;
      from = bar + 1;
   }
}

/* script_fields:
 *  A statement's fields split at the commas outside string literals, each
 *  trimmed; a string literal comes back as its text, C escapes resolved.
 */
std::vector<std::string> script_fields(const std::string &statement)
{
   // The list starts with one empty field, so a statement without commas yields a single field.
   std::vector<std::string> fields(1);
   bool quoted = false;
   for (size_t i = 0; i < statement.size(); i++) {
      char c = statement[i];
      if (quoted) {
         // \n and \t become a newline and a tab. Any other escaped character is kept as itself, so
         // \" gives a quote.
         if (c == '\\' && i + 1 < statement.size()) {
            char e = statement[++i];
            fields.back() += (e == 'n') ? '\n' : (e == 't') ? '\t' : e;
         }
         else if (c == '"')
            quoted = false;
         else
            fields.back() += c;
      }
      else if (c == '"')
         quoted = true;
      else if (c == ',')
         fields.emplace_back();
      else if (c != '\n' && c != '\r' && !(c == ' ' && fields.back().empty()))
         fields.back() += c;
   }
   // Only spaces and tabs are trimmed from the end, which includes any trailing space inside a
   // quoted literal.
   for (std::string &f : fields)
      f.erase(f.find_last_not_of(" \t") + 1);
   return fields;
}

/* The settings dialog as the resource script writes it for the Windows
 * build and as the template the X11 side shows: one dialog, the same
 * frame, caption and font, the same controls in the same order, each of
 * the same class, id, text, place, size and style.
 */
TEST(DialogTemplate, TheResourceScriptHoldsTheSameDialog)
{
   const std::string rc_path = LUMIDAISY_SOURCE_DIR "/platform/win32/lumidaisy.rc";
   define_map defines;
   // A name defined again in a later file replaces the earlier value, so the script's own defines
   // win.
   read_defines(LUMIDAISY_SOURCE_DIR "/platform/winapi.h", &defines);
   read_defines(LUMIDAISY_SOURCE_DIR "/resources/resource.h", &defines);
   read_defines(rc_path, &defines);
   // IDOK and IDCANCEL take this build's values, replacing anything read from the files.
   defines["IDOK"] = std::to_string(IDOK);
   defines["IDCANCEL"] = std::to_string(IDCANCEL);

   std::string rc = read_file(rc_path);
   // The leading newline makes the name match only at the start of a line.
   size_t at = rc.find("\nIDD_SETTINGS DIALOG ");
   ASSERT_NE(at, std::string::npos) << "no IDD_SETTINGS DIALOG in " << rc_path;
   size_t begin = rc.find("\nBEGIN\n", at), end = rc.find("\nEND\n", at);
   ASSERT_TRUE(begin != std::string::npos && end != std::string::npos && begin < end);
   // head runs from the dialog line to BEGIN; body runs between BEGIN and END. The 7 is the length
   // of "\nBEGIN\n".
   std::string head = rc.substr(at + 1, begin - at - 1);
   std::string body = rc.substr(begin + 7, end - begin - 7);

   const dlg_template *t = x11_find_dialog_resource(IDD_SETTINGS);
   ASSERT_NE(t, nullptr);

   /* IDD_SETTINGS DIALOG x, y, cx, cy / STYLE / CAPTION / FONT */
   std::map<std::string, std::string> lines;
   size_t from = 0;
   while (from < head.size()) {
      size_t eol = head.find('\n', from);
      std::string line = head.substr(from, eol == std::string::npos ? std::string::npos : eol - from);
      from = (eol == std::string::npos) ? head.size() : eol + 1;
      size_t blank = line.find(' ');
      // The dialog line drops its first 20 characters, "IDD_SETTINGS DIALOG ", leaving the frame.
      // Every other line is keyed by its first word: STYLE, CAPTION or FONT.
      if (line.compare(0, 13, "IDD_SETTINGS ") == 0)
         lines["DIALOG"] = line.substr(20);
      else if (blank != std::string::npos)
         lines[line.substr(0, blank)] = line.substr(blank + 1);
   }
   std::vector<std::string> frame = script_fields(lines["DIALOG"]);
   ASSERT_EQ(frame.size(), 4u) << lines["DIALOG"];
   EXPECT_EQ(evaluate(frame[0], defines), t->x);
   EXPECT_EQ(evaluate(frame[1], defines), t->y);
   EXPECT_EQ(evaluate(frame[2], defines), t->cx);
   EXPECT_EQ(evaluate(frame[3], defines), t->cy);
   // Styles are compared as DWORD, since evaluate returns a long.
   EXPECT_EQ((DWORD)evaluate(lines["STYLE"], defines), t->style) << lines["STYLE"];
   EXPECT_EQ(script_fields(lines["CAPTION"]), std::vector<std::string>{ t->caption });
   std::vector<std::string> font = script_fields(lines["FONT"]);
   ASSERT_EQ(font.size(), 2u) << lines["FONT"];
   EXPECT_EQ(evaluate(font[0], defines), t->point_size);
   EXPECT_EQ(font[1], t->font_name);

   /* CONTROL text, id, class, style, x, y, cx, cy */
   const std::map<std::string, int> classes = {
      { "Button", DLG_CLASS_BUTTON }, { "Static", DLG_CLASS_STATIC }, { "ComboBox", DLG_CLASS_COMBOBOX },
   };
   std::vector<std::string> statements;
   // Each statement runs up to the next line that starts with three spaces and "CONTROL ". The +8
   // skips "CONTROL " and the +4 moves past the newline and indent, while the last statement runs
   // to the body's end.
   for (size_t c = body.find("CONTROL "); c != std::string::npos;) {
      size_t next = body.find("\n   CONTROL ", c);
      statements.push_back(body.substr(c + 8, next == std::string::npos ? std::string::npos : next - c - 8));
      c = (next == std::string::npos) ? next : next + 4;
   }
   // The script must list as many CONTROL statements as the template has items, and in the same
   // order.
   ASSERT_EQ(statements.size(), (size_t)t->count) << "controls in the resource script";
   for (int i = 0; i < t->count; i++) {
      const dlg_item_template &it = t->items[i];
      std::vector<std::string> f = script_fields(statements[i]);
      SCOPED_TRACE("control " + std::to_string(i) + ": " + statements[i]);
      // Each statement has eight fields: text, id, class, style, x, y, cx and cy.
      ASSERT_EQ(f.size(), 8u);
      EXPECT_EQ(f[0], it.text);
      EXPECT_EQ(evaluate(f[1], defines), it.id);
      ASSERT_EQ(classes.count(f[2]), 1u) << f[2];
      EXPECT_EQ(classes.at(f[2]), it.window_class);
      // Compared as DWORD for the same reason as the dialog's style.
      EXPECT_EQ((DWORD)evaluate(f[3], defines), it.style);
      EXPECT_EQ(evaluate(f[4], defines), it.x);
      EXPECT_EQ(evaluate(f[5], defines), it.y);
      EXPECT_EQ(evaluate(f[6], defines), it.cx);
      EXPECT_EQ(evaluate(f[7], defines), it.cy);
   }
}

}  // namespace
