/* The settings dialog end to end: the real program on a private X server,
 * driven with xdotool, its window read back and its configuration file
 * checked afterwards.
 */
#include "platform/x11/dialog/layout.h"
#include "platform/x11/dialog/manager.h"
#include "resources/resource.h"
#include "app/settings.h"
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <allegro.h>
/* after GoogleTest: Xlib defines None and Bool as macros */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Section name to its keys and values. Both maps are ordered, so two files compare equal with ==
// whenever they hold the same sections and pairs, whatever their order or comments. Keys before
// any section header land in the section named "".
typedef std::map<std::string, std::map<std::string, std::string>> ini_file;

/* parse_ini:
 *  Sections and "key = value" lines of a configuration file.
 */
ini_file parse_ini(const std::string &text)
{
   ini_file ini;
   std::istringstream in(text);
   std::string line, section;
   // Reads line by line; a final line without a newline is still read.
   while (std::getline(in, line)) {
      // Drops a trailing CR, so a file with CRLF endings parses like one with LF endings.
      if (!line.empty() && line.back() == '\r')
         line.pop_back();
      // A line of at least two characters that starts with '[' and ends with ']' names the section
      // for the lines after it. "[]" names the section "".
      if (line.size() > 1 && line[0] == '[' && line.back() == ']') {
         section = line.substr(1, line.size() - 2);
         // Creates the section even when no key follows, so an empty section still counts in
         // ini.size().
         ini[section];
         continue;
      }
      size_t eq = line.find('=');
      // Skips lines without '=' and lines starting with '#'. line[0] exists here because a found
      // '=' means the line is not empty.
      if (eq == std::string::npos || line[0] == '#')
         continue;
      // Trims only the spaces before '=' and after it. "speed = 100" gives key "speed" and value
      // "100"; leading spaces of a key and trailing spaces of a value stay.
      std::string k = line.substr(0, eq), v = line.substr(eq + 1);
      while (!k.empty() && k.back() == ' ') k.pop_back();
      while (!v.empty() && v.front() == ' ') v.erase(0, 1);
      // A key repeated in one section keeps its last value.
      ini[section][k] = v;
   }
   return ini;
}

/* A picture of text in the library's font: true where the glyphs are. */
struct text_mask {
   int w, h;
   std::vector<bool> on;
};

// Draws the text with the library's font in colour 1 on a bitmap cleared to 0. The -1 background
// draws nothing behind the glyphs. Needs the library installed, as SetUpTestSuite does.
text_mask mask_of(const std::string &text)
{
   text_mask m;
   m.w = text_length(font, text.c_str());
   m.h = text_height(font);
   BITMAP *b = create_bitmap_ex(8, m.w, m.h);
   clear_to_color(b, 0);
   textout_ex(b, font, text.c_str(), 0, 0, 1, -1);
   // Row by row, so pixel (x, y) of the mask is on[y * w + x], as find_text indexes it.
   for (int y = 0; y < m.h; y++)
      for (int x = 0; x < m.w; x++)
         m.on.push_back(getpixel(b, x, y) != 0);
   destroy_bitmap(b);
   return m;
}

/* find_text:
 *  True when the whole text appears somewhere in the w-wide picture: every
 *  glyph pixel in one colour and every other pixel of its box in another.
 */
bool find_text(const std::vector<uint32_t> &pix, int w, int h, const std::string &text)
{
   text_mask m = mask_of(text);
   // Index of the first glyph pixel in row-major order. Its colour at each candidate place is
   // taken as the text's ink.
   int first = 0;
   while (first < (int)m.on.size() && !m.on[first])
      first++;
   // Only places where the whole box fits in the picture, so text cut off at an edge is never
   // found.
   for (int oy = 0; oy + m.h <= h; oy++)
      for (int ox = 0; ox + m.w <= w; ox++) {
         // The ink is read where the first glyph pixel would fall. For a 2 x 1 mask {off, on},
         // first is 1 and the ink is the pixel at (ox + 1, oy).
         uint32_t ink = pix[(size_t)(oy + first / m.w) * w + ox + first % m.w];
         bool ok = true;
         for (int y = 0; y < m.h && ok; y++)
            for (int x = 0; x < m.w && ok; x++) {
               // Glyph pixels must equal the ink exactly and every other pixel must differ from
               // it. A text partly covered, or drawn over a background of its own colour, fails at
               // that place.
               bool is_ink = pix[(size_t)(oy + y) * w + ox + x] == ink;
               ok = is_ink == m.on[(size_t)y * m.w + x];
            }
         if (ok)
            return true;
      }
   return false;
}

// Splits on '\n'. A trailing newline adds no empty last line, and empty text gives no lines.
std::vector<std::string> lines_of(const char *text)
{
   std::vector<std::string> out;
   std::istringstream in(text);
   std::string line;
   while (std::getline(in, line))
      out.push_back(line);
   return out;
}

// The style pictures have consecutive resource ids from IDB_STYLE_FIRST, one for each style index.
HBITMAP style_picture(int index)
{
   return LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_STYLE_FIRST + index));
}

HBITMAP bmp_peace_of(void)
{
   return LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_PEACE));
}

// One Xvfb server serves every test of the suite. Each test gets its own temporary folder, passed
// as APPDATA, so tests never see each other's settings files.
class DialogEndToEnd : public ::testing::Test {
protected:
   static xvfb_server server;
   static bool have_server;

   static void SetUpTestSuite()
   {
      // SYSTEM_NONE sets up the library's font and bitmap calls without a display. mask_of and the
      // layout below need these in the test process.
      install_allegro(SYSTEM_NONE, &errno, atexit);
      // The result is kept so that SetUp fails each test with a message, instead of the suite
      // aborting.
      have_server = xvfb_start(&server);
   }

   static void TearDownTestSuite()
   {
      if (have_server)
         xvfb_stop(&server);
   }

   // pid is 0 whenever no program is running, so TearDown kills only a live one.
   std::string dir, ini_path;
   pid_t pid = 0;
   unsigned long win = 0;
   // The layout is computed here from the same template and font the program uses. Control
   // rectangles line up with its window only while both lay it out alike.
   dl_layout layout;
   const dlg_template *tmpl = nullptr;

   void SetUp() override
   {
      ASSERT_TRUE(have_server) << "Xvfb did not start";
      dir = make_temp_dir();
      // The path the program is expected to use under the APPDATA folder it is given.
      ini_path = dir + "/Quillomar Software/Lumidaisy.ini";
      tmpl = x11_find_dialog_resource(IDD_SETTINGS);
      x11_dl_layout_dialog(tmpl, font, &layout);
   }

   void TearDown() override
   {
      // Keeps the screen and the program's output before the kill and cleanup below remove them.
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display,
                       { dir + "/out.txt" });
      }
      if (pid > 0)
         kill_process(pid);
      remove_tree(dir);
   }

   void write_ini(const std::string &text)
   {
      // Creates the folder before writing the file in it.
      run_process({ "mkdir", "-p", dir + "/Quillomar Software" }, {}, 10000);
      write_file(ini_path, text);
   }

   /* start:
    *  Runs "lumidaisy /c" (with an owner when given) and waits until its
    *  dialog is on the screen, fully drawn.
    */
   void start(const std::string &args = "/c")
   {
      // The program's output goes to out.txt. Failure messages show it, and one test checks that
      // it stays empty.
      pid = spawn_process({ LUMIDAISY_BIN, args },
                          { "DISPLAY=" + server.display, "APPDATA=" + dir },
                          (dir + "/out.txt").c_str());
      std::string seen;
      bool gone = false;
      win = 0;
      wait_for([&](std::string *note) {
                  // A timeout of 0 makes each poll a single look, so wait_for keeps control of the
                  // overall 30 s limit.
                  win = x_wait_window(server.display, "Dialog", 0);
                  *note = "no dialog window";
                  // Ends the wait early when the program has exited. gone then tells the assertion
                  // below why no window came.
                  return win != 0 || (gone = process_ended(pid, "the dialog", note));
               }, 30000, &seen);
      ASSERT_TRUE(win != 0 && !gone) << "no dialog window: " << seen << "\n" << read_file(dir + "/out.txt");
      /* the last control drawn */
      ASSERT_TRUE(wait_for_text("Smooth colour cycling")) << "dialog never drawn";
   }

   // The whole dialog, using the layout's size. A failed grab returns an empty vector, which
   // callers treat as "not yet".
   std::vector<uint32_t> grab(void)
   {
      std::vector<uint32_t> pix;
      if (!x_grab(server.display, win, 0, 0, layout.w, layout.h, &pix))
         pix.clear();
      return pix;
   }

   /* wait_for_texts:
    *  Waits until the window shows every one of texts at once.
    */
   bool wait_for_texts(const std::vector<std::string> &texts)
   {
      // Each poll grabs once and checks every text against that one picture, so all of them are
      // shown at the same moment.
      return wait_until([&] {
         std::vector<uint32_t> pix = grab();
         if (pix.empty())
            return false;
         for (const std::string &text : texts)
            if (!find_text(pix, layout.w, layout.h, text))
               return false;
         return true;
      }, 30000);
   }

   bool wait_for_text(const std::string &text)
   {
      return wait_for_texts({ text });
   }

   /* wait_for_field:
    *  Waits until the closed field of drop-down list id shows text.
    */
   bool wait_for_field(int id, const std::string &text)
   {
      // Coordinates are relative to the dialog window. Only the list's closed field is grabbed, so
      // text in an open list elsewhere does not count.
      const dl_rect &r = rect_of(id);
      return wait_until([&] {
         std::vector<uint32_t> pix;
         return x_grab(server.display, win, r.x, r.y, r.w, r.h, &pix) &&
                find_text(pix, r.w, r.h, text);
      }, 30000);
   }

   /* shows_tick:
    *  The smooth check box's square holds a tick (black pixels inside its
    *  white field) exactly when ticked is true.
    */
   bool shows_tick(bool ticked)
   {
      const dl_rect &r = rect_of(IDC_SMOOTH);
      // The check square sits at the left of the control, centred vertically.
      int y = r.y + (r.h - DL_RADIO_BOX) / 2;
      std::vector<uint32_t> pix;
      // Grabs only the inside of the square, 2 pixels in from each side, so its frame is not
      // counted.
      if (!x_grab(server.display, win, r.x + 2, y + 2, DL_RADIO_BOX - 4, DL_RADIO_BOX - 4, &pix))
         return false;
      bool black = false, white = false;
      for (uint32_t p : pix) {
         black = black || p == 0;
         white = white || p == 0xFFFFFF;
      }
      // White must be seen, which shows the square is drawn. Black must appear exactly when a tick
      // is expected.
      return white && black == ticked;
   }

   bool wait_for_tick(bool ticked)
   {
      return wait_until([&] { return shows_tick(ticked); }, 30000);
   }

   bool wait_for_picture(int id, HBITMAP want)
   {
      return wait_until([&] { return shows_picture(id, want); }, 30000);
   }

   // layout.rect runs parallel to tmpl->items, so an item's index picks its rectangle.
   const dl_rect &rect_of(int id)
   {
      for (int i = 0; i < tmpl->count; i++)
         if (tmpl->items[i].id == id)
            return layout.rect[i];
      // An unknown id is recorded as a failure. Rectangle 0 is still returned so the caller can go
      // on.
      ADD_FAILURE() << "no control " << id;
      return layout.rect[0];
   }

   /* shows_picture:
    *  The picture control shows exactly the pixels of want.
    */
   bool shows_picture(int id, HBITMAP want)
   {
      const dl_rect &r = rect_of(id);
      std::vector<uint32_t> pix;
      // The picture is read one pixel in from the control's corner, over a 32 x 32 square.
      if (!x_grab(server.display, win, r.x + 1, r.y + 1, 32, 32, &pix))
         return false;
      for (int i = 0; i < 32 * 32; i++) {
         // Each pixel of want is an index into its palette. The first palette byte goes to the
         // highest byte of the packed value, as the grab returns it.
         const unsigned char *c = want->palette[want->pixels[i]];
         if (pix[i] != (uint32_t)((c[0] << 16) | (c[1] << 8) | c[2]))
            return false;
      }
      return true;
   }

   void xdo(const std::vector<std::string> &args)
   {
      // An ASSERT in a void helper returns only from the helper. The calling test keeps going,
      // with the failure recorded.
      ASSERT_EQ(xdotool_run(server.display, args), 0);
   }

   void click_at(int x, int y)
   {
      // The position is relative to the window. After the move, button 1 is clicked.
      xdo({ "mousemove", "--window", std::to_string(win), std::to_string(x),
            std::to_string(y), "click", "1" });
   }

   /* click_control:
    *  Clicks a control where its text is: a radio button's label, a button's
    *  middle, a list's field.
    */
   void click_control(int id)
   {
      const dl_rect &r = rect_of(id);
      int x = r.x + r.w / 2;
      // Radio buttons and check boxes are clicked 8 pixels into the label, past the box and the
      // gap. A click in the middle of a wide control could land on empty space.
      for (int i = 0; i < tmpl->count; i++)
         if (tmpl->items[i].id == id && (x11_dm_kind_of(&tmpl->items[i]) == DM_RADIO ||
                                         x11_dm_kind_of(&tmpl->items[i]) == DM_CHECKBOX))
            x = r.x + DL_RADIO_BOX + DL_RADIO_GAP + 8;
      click_at(x, r.y + r.h / 2);
   }

   /* choose:
    *  Opens drop-down list id (count items) with a click, waits until the
    *  window shows open_texts, and clicks item index, where the list opened.
    */
   void choose(int id, int index, int count, const std::vector<std::string> &open_texts)
   {
      const dl_rect &r = rect_of(id);
      click_control(id);
      ASSERT_TRUE(wait_for_texts(open_texts)) << "list " << id << " did not open";
      // The open list's top comes from the same layout call the program uses. Items follow 1 pixel
      // below it, ih apart. With top 100, ih 10 and index 2, the click lands at y = 100 + 1 + 20 +
      // 5 = 126.
      int ih = x11_dl_item_height(font);
      int top = x11_dl_list_top(&r, count, font, layout.h);
      click_at(r.x + 20, top + 1 + index * ih + ih / 2);
   }

   void choose_style(int index)
   {
      // "Random Noise" is the last of the eight style names. Seeing it shows the list is open.
      choose(IDC_STYLE_LIST, index, 8, { "Random Noise" });
   }

   /* choose_speed:
    *  Picks item index of the speed list (count items), which is open once
    *  both its first and last step show.
    */
   void choose_speed(int index, int count = 8)
   {
      // The first and last steps are looked for because the field shows only one step while the
      // list is closed.
      choose(IDC_SPEED_LIST, index, count, { "25%", "400%" });
   }

   void keys(const std::vector<std::string> &names)
   {
      /* without a window manager the keyboard follows the pointer, once
       * the focus is the pointer's (a box that went may leave it on
       * nothing) */
      ASSERT_TRUE(x_focus_pointer_root(server.display));
      // Keeps the pointer inside the dialog, so its window gets the keys.
      xdo({ "mousemove", "--window", std::to_string(win), "3", "3" });
      // Keys are sent 100 ms apart, so the program handles each before the next arrives.
      std::vector<std::string> args = { "key", "--delay", "100" };
      args.insert(args.end(), names.begin(), names.end());
      xdo(args);
   }

   int finish(void)
   {
      int code = -1;
      // Allows 30 s. The code stays -1 when the program has not exited.
      EXPECT_TRUE(wait_process(pid, 30000, &code)) << "dialog did not end";
      // Cleared either way, so TearDown does not kill it again.
      pid = 0;
      return code;
   }
};

xvfb_server DialogEndToEnd::server;
bool DialogEndToEnd::have_server;

TEST_F(DialogEndToEnd, EnterOnFirstRunCreatesTheFileWithTheSevenKeys)
{
   start();
   keys({ "Return" });
   // Exit code 1 means OK. The tests below expect 2 for every kind of cancel.
   EXPECT_EQ(finish(), 1);

   ASSERT_TRUE(path_exists(ini_path));
   ini_file ini = parse_ini(read_file(ini_path));
   std::map<std::string, std::string> want = {
      { "style", "6" }, { "image", "0" }, { "image_direction", "1" },
      { "style_direction", "1" }, { "image_emboss_distance", "128" },
      { "speed", "100" }, { "smooth", "0" },
   };
   EXPECT_EQ(ini["settings"], want);
   // Exactly one section. A key written outside any section would add the "" section.
   EXPECT_EQ(ini.size(), 1u);
}

TEST_F(DialogEndToEnd, ClicksAndAListChangeThenOkWriteTheChoices)
{
   start();
   click_control(IDC_PEACE);
   // Waiting for each visible result keeps the next click from arriving before the last one is
   // handled.
   EXPECT_TRUE(wait_for_picture(IDC_IMAGE_PICTURE, bmp_peace_of()));
   click_control(IDC_INWARD);
   choose_style(2);
   EXPECT_TRUE(wait_for_picture(IDC_STYLE_PICTURE, style_picture(2)));
   click_control(IDOK);
   EXPECT_EQ(finish(), 1);

   ini_file ini = parse_ini(read_file(ini_path));
   EXPECT_EQ(ini["settings"]["image"], "1");
   EXPECT_EQ(ini["settings"]["style_direction"], "0");
   EXPECT_EQ(ini["settings"]["style"], "2");
   EXPECT_EQ(ini["settings"]["image_direction"], "1");
   EXPECT_EQ(ini["settings"]["image_emboss_distance"], "128");
}

TEST_F(DialogEndToEnd, TabReachesTheListsAndTheCheckBoxAfterOkAndCancel)
{
   // The file sets style 3. The keys Down, Down, Up, Down move it to 3 + 1 + 1 - 1 + 1 = 5.
   write_ini("[settings]\nstyle = 3\nimage_direction = 0\n");
   start();
   /* OK, Cancel, then the list; the radio buttons are no tab stops */
   keys({ "Tab", "Tab", "Tab", "Down", "Down", "Up", "Down" });
   EXPECT_TRUE(wait_for_picture(IDC_STYLE_PICTURE, style_picture(5)));
   /* then the speed list and the check box */
   keys({ "Tab", "Up", "Tab", "space" });
   EXPECT_TRUE(wait_for_field(IDC_SPEED_LIST, "75%"));
   EXPECT_TRUE(wait_for_tick(true));
   keys({ "Return" });
   EXPECT_EQ(finish(), 1);

   ini_file ini = parse_ini(read_file(ini_path));
   EXPECT_EQ(ini["settings"]["style"], "5");
   // Left untouched, image_direction keeps the 0 read from the file.
   EXPECT_EQ(ini["settings"]["image_direction"], "0");
   EXPECT_EQ(ini["settings"]["speed"], "75");
   EXPECT_EQ(ini["settings"]["smooth"], "1");
}

/* OK after the speed and smooth controls: the settings file before, what
 * the two show at the start (a value outside the range repaired), the
 * speed item clicked and the check box clicked or not, and the keys OK
 * writes.
 */
struct speed_case {
   const char *ini;
   const char *speed_shown;
   bool smooth_shown;
   // Eight fixed steps. A file speed that is none of them, such as 130, is shown as a ninth item.
   int items;                  /* in the speed list */
   int pick;                   /* the speed item clicked; -1: none */
   const char *speed_picked;   /* shown afterwards */
   bool click_smooth;
   const char *speed_written, *smooth_written;
};

// A speed of 1000 is shown as 400% and 10 as 25%. A smooth value of 7 shows ticked and is written
// back as 7 when not clicked. Clicking it while ticked writes 0.
const speed_case speed_cases[] = {
   { "", "100% (default)", false, 8, 0, "25%", true, "25", "1" },
   { "", "100% (default)", false, 8, 7, "400%", false, "400", "0" },
   { "[settings]\nspeed = 1000\nsmooth = 1\n", "400%", true, 8, 4, "150%", true, "150", "0" },
   { "[settings]\nspeed = 10\nsmooth = 7\n", "25%", true, 8, -1, "25%", false, "25", "7" },
   { "[settings]\nspeed = 130\n", "130%", false, 9, -1, "130%", true, "130", "1" },
   { "[settings]\nspeed = 130\n", "130%", false, 9, 3, "100% (default)", false, "100", "0" },
};

TEST_F(DialogEndToEnd, SpeedAndSmoothShowTheFileAndOkWritesTheChoices)
{
   for (const speed_case &c : speed_cases) {
      SCOPED_TRACE(std::string("file \"") + c.ini + "\", item " + std::to_string(c.pick));
      // Each case starts without the folder, so the cases with an empty string really have no
      // file.
      remove_tree(dir + "/Quillomar Software");
      if (c.ini[0])
         write_ini(c.ini);
      start();
      EXPECT_TRUE(wait_for_field(IDC_SPEED_LIST, c.speed_shown)) << c.speed_shown;
      EXPECT_TRUE(wait_for_tick(c.smooth_shown));
      if (c.pick >= 0) {
         choose_speed(c.pick, c.items);
         EXPECT_TRUE(wait_for_field(IDC_SPEED_LIST, c.speed_picked)) << c.speed_picked;
      }
      if (c.click_smooth) {
         click_control(IDC_SMOOTH);
         EXPECT_TRUE(wait_for_tick(!c.smooth_shown));
      }
      click_control(IDOK);
      EXPECT_EQ(finish(), 1);

      ini_file ini = parse_ini(read_file(ini_path));
      EXPECT_EQ(ini["settings"]["speed"], c.speed_written);
      EXPECT_EQ(ini["settings"]["smooth"], c.smooth_written);
      // The style stays at its default of 6, since these cases never change it.
      EXPECT_EQ(ini["settings"]["style"], "6");
   }
}

TEST_F(DialogEndToEnd, EscapeAndTheCloseButtonWriteNothing)
{
   const char *const original = "[settings]\nstyle = 3\nspeed = 50\n";
   // Runs once with Escape and once with the window's close request. Both must return 2.
   for (int use_close_button = 0; use_close_button <= 1; use_close_button++) {
      SCOPED_TRACE(use_close_button ? "close button" : "Esc");
      write_ini(original);
      start();
      click_control(IDC_PEACE);
      choose_style(0);
      EXPECT_TRUE(wait_for_picture(IDC_STYLE_PICTURE, style_picture(0)));
      choose_speed(6);
      EXPECT_TRUE(wait_for_field(IDC_SPEED_LIST, "300%"));
      click_control(IDC_SMOOTH);
      EXPECT_TRUE(wait_for_tick(true));
      if (use_close_button)
         x_send_close(server.display, win);
      else
         keys({ "Escape" });
      EXPECT_EQ(finish(), 2);
      // The file must stay byte for byte as written, even though style, speed and smooth all
      // changed in the dialog.
      EXPECT_EQ(read_file(ini_path), original);
   }
}

TEST_F(DialogEndToEnd, HandWrittenKeysSurviveOk)
{
   // Keys and sections the dialog does not show, and a style_direction of 2, must come back from
   // an OK unchanged.
   write_ini("[settings]\nstyle5_steps = 777\ntotal_colors = 12\nstyle_direction = 2\n\n"
             "[color0]\nr = 10\n");
   start();
   keys({ "Return" });
   EXPECT_EQ(finish(), 1);

   ini_file ini = parse_ini(read_file(ini_path));
   EXPECT_EQ(ini["settings"]["style5_steps"], "777");
   EXPECT_EQ(ini["settings"]["total_colors"], "12");
   EXPECT_EQ(ini["settings"]["style_direction"], "2");   /* shown as Outward, kept */
   EXPECT_EQ(ini["color0"]["r"], "10");
}

TEST_F(DialogEndToEnd, ScreenShowsEveryTextInFullAndThePictures)
{
   start();
   std::vector<uint32_t> pix = grab();
   ASSERT_FALSE(pix.empty());
   // Every line of every control's text must appear whole, so a clipped or overlapping label
   // fails.
   for (int i = 0; i < tmpl->count; i++)
      for (const std::string &line : lines_of(tmpl->items[i].text))
         EXPECT_TRUE(find_text(pix, layout.w, layout.h, line)) << "\"" << line << "\"";
   EXPECT_TRUE(find_text(pix, layout.w, layout.h, "Outward Streaks"));
   EXPECT_TRUE(find_text(pix, layout.w, layout.h, "100% (default)"));
   EXPECT_TRUE(shows_tick(false));
   EXPECT_TRUE(shows_picture(IDC_STYLE_PICTURE, style_picture(6)));
   EXPECT_TRUE(shows_picture(IDC_IMAGE_PICTURE, LoadBitmapA(NULL, MAKEINTRESOURCEA(IDB_NONE))));

   // Opening the list puts all eight style names on the screen together.
   click_control(IDC_STYLE_LIST);
   ASSERT_TRUE(wait_for_text("Random Noise"));
   pix = grab();
   const char *const names[] = { "Circles", "Rectangles", "Squares", "Tubes", "Hallway",
                                 "Moire Pattern", "Outward Streaks", "Random Noise" };
   for (const char *name : names)
      EXPECT_TRUE(find_text(pix, layout.w, layout.h, name)) << name;
   keys({ "Escape" });             /* closes the list */

   click_control(IDC_SPEED_LIST);
   ASSERT_TRUE(wait_for_texts({ "25%", "400%" }));
   pix = grab();
   for (const char *step : { "25%", "50%", "75%", "100% (default)", "150%", "200%", "300%", "400%" })
      EXPECT_TRUE(find_text(pix, layout.w, layout.h, step)) << step;
   // The first Escape closes the speed list and the second cancels the dialog, which ends with 2.
   keys({ "Escape", "Escape" });   /* the first closes the list, the second the dialog */
   EXPECT_EQ(finish(), 2);
}

TEST_F(DialogEndToEnd, WindowIsTitledOwnedByTheParentAndCarriesTheIcon)
{
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   // A separate connection makes a window that stands for the host that owns the dialog.
   Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
   XMapWindow(d, owner);
   XSync(d, False);

   // The owner's window id is passed in decimal after "/c:".
   start("/c:" + std::to_string(owner));
   Window transient_for = 0;
   EXPECT_TRUE(XGetTransientForHint(d, (Window)win, &transient_for));
   EXPECT_EQ(transient_for, owner);

   XWMHints *hints = XGetWMHints(d, (Window)win);
   ASSERT_NE(hints, nullptr);
   EXPECT_TRUE(hints->flags & IconPixmapHint);
   Window root;
   int x, y;
   unsigned int w = 0, h = 0, border, depth;
   // The icon hint names a pixmap. Its size must be 32 x 32.
   ASSERT_TRUE(XGetGeometry(d, hints->icon_pixmap, &root, &x, &y, &w, &h, &border, &depth));
   EXPECT_EQ(w, 32u);
   EXPECT_EQ(h, 32u);
   XImage *img = XGetImage(d, hints->icon_pixmap, 0, 0, 32, 32, AllPlanes, ZPixmap);
   ASSERT_NE(img, nullptr);
   /* the icon's middle row against the program's icon data */
   std::map<std::string, uint32_t> colours;
   int ncolours = 0;
   // The third number of the XPM header is the number of colour lines.
   sscanf(program_icon_xpm[0], "%*d %*d %d", &ncolours);
   for (int i = 1; i <= ncolours; i++) {
      std::string entry = program_icon_xpm[i];
      // Each colour line begins with a two-character pixel key, and its colour is the hex value
      // after '#'.
      colours[entry.substr(0, 2)] = (uint32_t)strtoul(entry.c_str() + entry.find('#') + 1, NULL, 16);
   }
   // Row 16 comes after the header and the colour lines. Each pixel in it is two characters.
   std::string row = program_icon_xpm[1 + ncolours + 16];
   for (int col = 0; col < 32; col++)
      EXPECT_EQ((uint32_t)(XGetPixel(img, col, 16) & 0xFFFFFF), colours[row.substr(col * 2, 2)])
         << "icon pixel " << col << ",16";
   XDestroyImage(img);
   XFree(hints);

   keys({ "Escape" });
   EXPECT_EQ(finish(), 2);
   XDestroyWindow(d, owner);
   XCloseDisplay(d);
}

TEST_F(DialogEndToEnd, WindowDestroyedByAnotherClientIsACancel)
{
   start();
   // Another client closes the window, as a window manager might.
   xdo({ "windowclose", std::to_string(win) });
   EXPECT_EQ(finish(), 2);
   EXPECT_FALSE(path_exists(ini_path));
   // The program must exit quietly with 2, writing neither a settings file nor an error report.
   EXPECT_EQ(read_file(dir + "/out.txt"), "") << "no X error report";
}

/* What stands where the settings file goes, for the save tests. */
enum settings_entry { FIFO, FOLDER, READ_ONLY, WRITE_ONLY, FULL_DISK, LINK_ELSEWHERE };

/* entry_state:
 *  Type, mode, link target and contents of path, to tell it unchanged.
 */
std::string entry_state(const std::string &path)
{
   struct stat st;
   // lstat describes a link itself, not the file it points to.
   if (lstat(path.c_str(), &st) != 0)
      return "missing";
   // The mode is written as a number, so a change of type or permissions changes the string.
   std::string state = std::to_string(st.st_mode);
   if (S_ISLNK(st.st_mode)) {
      char target[1024];
      ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
      state += " -> " + std::string(target, n > 0 ? n : 0);
   }
   else if (S_ISREG(st.st_mode)) {
      // Owner read is added for a moment so a write-only file's contents can be recorded.
      // Afterwards the mode goes back to what it was.
      chmod(path.c_str(), st.st_mode | S_IRUSR);
      state += " " + read_file(path);
      chmod(path.c_str(), st.st_mode);
   }
   return state;
}

/* message_of:
 *  The text of the message box that process pid shows (the last argument
 *  of its xmessage child), or "" when there is none.
 */
std::string message_of(pid_t pid)
{
   std::string text;
   DIR *proc = opendir("/proc");
   // Looks at every entry in /proc. A name that is not a process has no readable stat, so it is
   // passed over.
   while (struct dirent *e = proc ? readdir(proc) : nullptr) {
      std::string stat = read_file(std::string("/proc/") + e->d_name + "/stat");
      // The parent pid follows the last ')': close + 2 skips ") " and %*c skips the state letter.
      size_t close = stat.rfind(')');
      int ppid = 0;
      if (close == std::string::npos || stat.find("(xmessage)") == std::string::npos ||
          sscanf(stat.c_str() + close + 2, "%*c %d", &ppid) != 1 || ppid != pid)
         continue;
      std::string cmdline = read_file(std::string("/proc/") + e->d_name + "/cmdline");
      // cmdline is a run of NUL-terminated arguments. Searching from before the final NUL finds
      // the start of the last one. "xmessage\0-x\0hi\0" gives "hi".
      size_t last = cmdline.find_last_of('\0', cmdline.size() - 2);
      text = cmdline.substr(last + 1, cmdline.size() - last - 2);
   }
   if (proc)
      closedir(proc);
   return text;
}

TEST_F(DialogEndToEnd, OkThatCannotSaveSaysSoKeepsTheFileAndStaysOpen)
{
   /* about 4 KB written by hand: with the five keys it needs a second page */
   std::string hand = "# kept by hand\n[settings]\nstyle5_steps=500\n\n";
   // The file grows in blocks until it reaches at least 3990 bytes.
   for (int i = 0; hand.size() < 3990; i++)
      hand += "[color" + std::to_string(i % 8) + "]\nr=" + std::to_string(i) + "\n# note\n\n";
   const bool root = geteuid() == 0;
   struct save_case {
      settings_entry entry;
      const char *what;
      // As root, the read-only and unreadable files can still be saved, so those cases expect a
      // save.
      bool saves;    /* root may read and write any file */
   } cases[] = {
      { FIFO, "a FIFO", false },
      { FOLDER, "a folder", false },
      { READ_ONLY, "a read-only file", root },
      { WRITE_ONLY, "an unreadable file", root },
      { FULL_DISK, "a full disk", false },
      { LINK_ELSEWHERE, "a link to a file in another folder", true },
   };
   for (const save_case &c : cases) {
      SCOPED_TRACE(c.what);
      std::string folder = dir + "/Quillomar Software", elsewhere = dir + "/dotfiles/lumidaisy.ini";
      // Each case makes the folder again. The end of the loop removes it.
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
      bool mounted = false;
      switch (c.entry) {
         case FIFO: ASSERT_EQ(mkfifo(ini_path.c_str(), 0644), 0); break;
         case FOLDER: ASSERT_EQ(mkdir(ini_path.c_str(), 0755), 0); break;
         case READ_ONLY: write_file(ini_path, hand); chmod(ini_path.c_str(), 0444); break;
         case WRITE_ONLY: write_file(ini_path, hand); chmod(ini_path.c_str(), 0200); break;
         case FULL_DISK:
            // Mounting needs root. Without it, or when the mount fails, the full-disk case is
            // passed over.
            if (!root || run_process({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder },
                                     {}, 30000) != 0)
               continue;   /* needs root to mount a small file system */
            mounted = true;
            write_file(ini_path, hand);
            // The 64 KiB file system holds 16 pages. The one-page file and the 14 pages of filler
            // leave about one, fewer than the two the saved file needs.
            write_file(folder + "/filler", std::string(14 * 4096, 'f'));
            break;
         case LINK_ELSEWHERE:
            ASSERT_EQ(mkdir((dir + "/dotfiles").c_str(), 0755), 0);
            write_file(elsewhere, hand);
            ASSERT_EQ(symlink(elsewhere.c_str(), ini_path.c_str()), 0);
            break;
      }
      std::string before = entry_state(ini_path);
      // A link is checked by the file it points to, since that file is the one a save would write.
      if (c.entry == LINK_ELSEWHERE)
         before = entry_state(elsewhere);

      start();
      keys({ "Return" });
      if (c.saves) {
         EXPECT_EQ(finish(), 1);
         std::string target = c.entry == LINK_ELSEWHERE ? elsewhere : ini_path;
         struct stat st;
         ASSERT_EQ(lstat(ini_path.c_str(), &st), 0);
         // The save must write through the link, not put a regular file in its place.
         EXPECT_EQ(S_ISLNK(st.st_mode), c.entry == LINK_ELSEWHERE) << "the link must stay a link";
         ASSERT_EQ(stat(target.c_str(), &st), 0);
         // The written file keeps the mode it had. That mode is the first word of the recorded
         // state.
         EXPECT_EQ(std::to_string(st.st_mode), before.substr(0, before.find(' ')));
         std::string saved = read_file(target);
         ini_file want = parse_ini(hand);
         // insert adds only keys that are missing. The hand-written style5_steps stays, and the
         // seven defaults join it.
         want["settings"].insert({ { "style", "6" }, { "image", "0" }, { "image_direction", "1" },
                                   { "style_direction", "1" }, { "image_emboss_distance", "128" },
                                   { "speed", "100" }, { "smooth", "0" } });
         EXPECT_TRUE(parse_ini(saved) == want) << "the hand-written settings were not kept";
         // parse_ini drops comments, so they are counted separately to show they survive.
         EXPECT_EQ(std::count(saved.begin(), saved.end(), '#'), std::count(hand.begin(), hand.end(), '#'));
      }
      else {
         std::string text;
         unsigned long box = x_wait_window(server.display, "xmessage", 30000);
         // The box's text is read from its process's arguments, not from the screen.
         wait_until([&] {
            text = message_of(pid);
            return !text.empty();
         }, 30000);
         ASSERT_NE(box, 0ul) << "no message";
         EXPECT_EQ(text, "The settings could not be saved to " + ini_path + "\n");
         std::string why;
         xdo({ "mousemove", "--window", std::to_string(box), "5", "5" });
         // The box only takes Return once it has the focus.
         ASSERT_TRUE(x_give_focus(server.display, box, 30000, &why)) << "the message never got the focus: " << why;
         xdo({ "key", "Return" });
         EXPECT_TRUE(wait_until([&] { return x_find_windows(server.display, "xmessage").empty(); }, 30000))
            << "the message stayed";

         /* the box went: the dialog is still there and running */
         int status = 0;
         // With WNOHANG, 0 means the dialog is still running after the message.
         EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the dialog ended (" << status << ")";
         EXPECT_NE(x_wait_window(server.display, "Dialog", 30000), 0ul) << "the dialog window went";
         keys({ "Escape" });
         EXPECT_EQ(finish(), 2);
         // A failed save must leave whatever stood at the path exactly as it was.
         EXPECT_TRUE(entry_state(ini_path) == before) << "the settings file changed";
      }
      std::vector<std::string> left;
      DIR *d = opendir(folder.c_str());
      // Temporary files left behind fail the case, whether or not the save worked.
      while (struct dirent *e = d ? readdir(d) : nullptr)
         if (strstr(e->d_name, ".tmp"))
            left.push_back(e->d_name);
      if (d) closedir(d);
      EXPECT_TRUE(left.empty()) << left[0];

      if (mounted)
         run_process({ "umount", folder }, {}, 30000);
      // Gives the file a usual mode again before the folder is removed.
      chmod(ini_path.c_str(), 0644);
      remove_tree(folder);
      remove_tree(dir + "/dotfiles");
   }
}

TEST(DialogWithoutDisplay, ReturnsTheFailureValueAndWritesNothing)
{
   std::string dir = make_temp_dir();
   int code = run_process({ LUMIDAISY_BIN, "/c" }, { "DISPLAY", "APPDATA=" + dir }, 30000);
   EXPECT_EQ(code, 255);   /* -1 as an exit status */
   EXPECT_FALSE(path_exists(dir + "/Quillomar Software/Lumidaisy.ini"));
   remove_tree(dir);
}

}  // namespace
