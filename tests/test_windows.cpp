/* The Windows build end to end under Wine on a private Xvfb: lumidaisy.scr
 * in its three modes, driven with real input (xdotool) and read back from
 * the X screen, with small Windows programs where only Windows can look
 * (the dialog's controls, the preview's host, the heap above 4 GB).
 */
#include "tests/support/bmp8.h"
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int W = 1024;   /* the X screen and Wine's virtual desktop */
const int H = 768;

const std::string WIN_DIR = LUMIDAISY_WIN_DIR;
const std::string SCR = WIN_DIR + "/lumidaisy.scr";
const std::string HOST = WIN_DIR + "/tests/win/preview_host.exe";
const std::string PROBE = WIN_DIR + "/tests/win/dialog_probe.exe";
const std::string VARIANT = WIN_DIR + "/tests/win/lumidaisy_variant.exe";
const std::string FRONT = WIN_DIR + "/tests/win/front_probe.exe";
const std::string VERSION_PROBE = WIN_DIR + "/tests/win/version_probe.exe";
const std::string WITH_ENV = WIN_DIR + "/tests/win/with_env.exe";
const std::string POWER = WIN_DIR + "/tests/win/power_message.exe";
const std::string POWER_TABLE = WIN_DIR + "/tests/win/power_table.exe";
const std::string TITLE = "Lumidaisy Screen Saver";

long long steady_ms(void)
{
   using namespace std::chrono;
   return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/* The X server and the Wine prefix, made once for all tests. */
xvfb_server server;
wine_prefix prefix;
std::string setup_log;
bool ready;

class WineEnvironment : public ::testing::Environment {
public:
   void SetUp() override
   {
      if (!xvfb_start(&server, W, H, 24)) {
         setup_log = "Xvfb did not start";
         return;
      }
      prefix.path = WIN_DIR + "/wineprefix";
      prefix.display = server.display;
      ready = wine_prefix_create(prefix.path, W, H, &setup_log);
   }

   void TearDown() override
   {
      if (!prefix.path.empty() && !wine_stop(prefix, &setup_log))
         printf("Windows programs outlived the tests:\n%s", setup_log.c_str());
      xvfb_stop(&server);
   }
};

/* The section "settings" of an ini file as "key=value" lines, blanks and
 * comments dropped, in file order. */
std::vector<std::string> settings_section(const std::string &ini, const std::string &section = "settings")
{
   std::vector<std::string> keys;
   bool in = false;
   for (std::string line : lines_of(ini)) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (line.empty() || line[0] == '#')
         continue;
      if (line[0] == '[') {
         in = line == "[" + section + "]";
         continue;
      }
      if (in)
         keys.push_back(line);
   }
   return keys;
}

class Windows : public ::testing::Test {
protected:
   std::string tmp, data;
   std::vector<pid_t> started;

   void SetUp() override
   {
      ASSERT_TRUE(ready) << "the Wine set-up failed:\n" << setup_log;
      tmp = make_temp_dir();
      data = wine_roaming_folder(prefix) + "/Quillomar Software";
      remove_tree(data);
      ASSERT_TRUE(x_focus_pointer_root(server.display));
      xdo({ "mousemove", "300", "300" });
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         write_file(tmp + "/winedbg.txt", wine_backtraces(prefix));
         std::vector<std::string> files;
         for (const std::string &name : list_folder(tmp))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
               files.push_back(tmp + "/" + name);
         printf("Windows output (the last lines):\n%s\n", tail_lines(read_file(tmp + "/wine.txt"), 40).c_str());
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display, files);
      }
      xdo({ "keyup", "F12" });
      /* every Windows program of the prefix, not only the wrappers */
      std::string left;
      EXPECT_TRUE(wine_stop(prefix, &left)) << "Windows programs outlived the wine server:\n" << left;
      for (pid_t pid : started) {
         int code;
         if (!wait_process(pid, 30000, &code)) {
            ADD_FAILURE() << "a wine wrapper " << pid << " outlived the wine server";
            kill_process(pid);
         }
      }
      remove_tree(tmp);
   }

   void settings(const std::string &ini)
   {
      mkdir(data.c_str(), 0755);
      write_file(data + "/Lumidaisy.ini", ini);
   }

   pid_t start(const std::vector<std::string> &argv, const std::vector<std::string> &env = {})
   {
      pid_t pid = wine_spawn(prefix, argv, tmp + "/wine.txt", 300, env);
      started.push_back(pid);
      return pid;
   }

   int xdo(const std::vector<std::string> &args)
   {
      return xdotool_run(server.display, args);
   }

   /* in_front:
    *  Waits until the full-screen saver's window is Windows' foreground
    *  window with the keyboard focus, so that input sent now reaches it;
    *  the probe's report in *why when it does not get there.
    */
   bool in_front(std::string *why)
   {
      std::string report = tmp + "/front.txt", out;
      int code = wine_run(prefix, { FRONT, wine_path(report), "Lumidaisy Screen Saver" }, 90000, &out);
      *why = read_file(report) + out;
      return code == 0;
   }

   /* focus_desktop:
    *  Makes sure keys typed reach Windows' foreground window: the X focus
    *  must be on Wine's desktop window (the one X window all Windows
    *  programs of the prefix draw in; Wine puts it there) or follow the
    *  pointer, which is kept on that window. When a Windows window goes,
    *  Wine may leave the X focus on nothing: then it is given back to the
    *  pointer. Otherwise it is left alone, since moving it makes Wine
    *  change its own focus. False with what was seen.
    */
   bool focus_desktop(std::string *why)
   {
      unsigned long desktop = x_wait_window(server.display, "Default - Wine desktop", 60000);
      if (!desktop) {
         *why = "no Wine desktop window";
         return false;
      }
      if (x_focus_within(server.display, desktop))
         return true;
      if (!x_focus_pointer_root(server.display)) {
         *why = x_window_list(server.display);
         return false;
      }
      return true;
   }

   /* input:
    *  Sends input (xdotool arguments) to the saver once its window is in
    *  front with the focus; false (with what was seen) when it is not.
    */
   ::testing::AssertionResult input(pid_t saver, const std::vector<std::string> &args)
   {
      std::string why;
      int code = -1;
      if (!focus_desktop(&why))
         return ::testing::AssertionFailure() << "Wine's desktop did not get the X focus: " << why;
      if (!in_front(&why))
         return ::testing::AssertionFailure() << "the saver's window never came to the front: " << why;
      if (!process_running(saver, &code))
         return ::testing::AssertionFailure() << "the saver ended (exit " << code << ") before the input";
      int sent = xdo(args);
      if (sent != 0)
         return ::testing::AssertionFailure() << "xdotool " << args[0] << " failed with " << sent;
      return ::testing::AssertionSuccess();
   }

   /* The scene at the screen's size (or w x h) as the render tool builds
    * it from the same settings file (in the Linux folder appdata, by
    * default the prefix's AppData\Roaming), and its palette as built. */
   void render(picture *pic, std::string *raw_palette, const std::string &appdata = "", int w = W,
               int h = H)
   {
      std::string out, bmp = tmp + "/render.bmp", pal = tmp + "/render.pal";
      int code = run_process({ LUMIDAISY_RENDER_BIN, "--size", std::to_string(w) + "x" + std::to_string(h),
                               "--palette-out", pal, bmp },
                             { "APPDATA=" + (appdata.empty() ? wine_roaming_folder(prefix) : appdata) }, 600000,
                             &out);
      ASSERT_EQ(code, 0) << "the render tool: " << out;
      ASSERT_TRUE(read_bmp8(bmp, pic));
      *raw_palette = read_file(pal);
      ASSERT_EQ(raw_palette->size(), 1024u);
   }

   /* shown_step:
    *  The number of cycling steps k (0..255, direction 1) for which every
    *  pixel on the screen (or of its pic-sized block at x, y) is the
    *  scene's colour; -1 when there is none.
    */
   int shown_step(const picture &pic, const std::string &raw_palette, int x = 0, int y = 0)
   {
      std::vector<uint32_t> px;
      if (!x_grab(server.display, 0, x, y, pic.w, pic.h, &px))
         return -1;
      const unsigned char *raw = (const unsigned char *)raw_palette.data();
      for (int k = 0; k < 256; k++) {
         bool all = true;
         for (size_t i = 0; all && i < px.size(); i++)
            all = px[i] == x_shown_colour(raw + 4 * ((pic.index[i] + k) & 255));
         if (all)
            return k;
      }
      return -1;
   }

   /* wait_for_scene:
    *  Waits until the screen shows the scene at a step other than
    *  other_than while saver runs; the step, or -1 (with what was seen in
    *  seen) when it does not come or the saver ended first.
    */
   std::string seen;

   int wait_for_scene(pid_t saver, const picture &pic, const std::string &raw_palette, int other_than = -1,
                      int x = 0, int y = 0)
   {
      int k = -1, code = -1;
      bool ended = false;
      bool shown = wait_for([&](std::string *note) {
                               k = shown_step(pic, raw_palette, x, y);
                               if (k >= 0 && k != other_than)
                                  return true;
                               if (!process_running(saver, &code)) {
                                  ended = true;
                                  *note = "the saver ended with exit code " + std::to_string(code);
                                  return true;
                               }
                               *note = k < 0 ? "the screen shows no step of the scene"
                                             : "the screen stays at step " + std::to_string(k);
                               return false;
                            }, 90000, &seen);
      return shown && !ended ? k : -1;
   }

   /* wait_still:
    *  Waits until two reads of the screen half a second apart show the
    *  scene at the same step while saver runs; the step, or -1 (what was
    *  seen in seen).
    */
   int wait_still(pid_t saver, const picture &pic, const std::string &raw_palette)
   {
      return wait_steady([&](std::string *note) {
                            if (process_ended(saver, "the saver", note))
                               return -1;
                            return shown_step(pic, raw_palette);
                         }, 500, 30000, &seen);
   }

   /* power: tells the saver's window WHAT (power_message's word). */
   ::testing::AssertionResult power(const std::string &what)
   {
      std::string out;
      int code = wine_run(prefix, { POWER, TITLE, what }, 60000, &out);
      if (code != 0)
         return ::testing::AssertionFailure() << "power_message " << what << " exit " << code << ": " << out;
      return ::testing::AssertionSuccess();
   }

   /* Starts dialog_probe for a box titled title, made owner first when
    * given, with the keyboard focus put on control focus (an id) when
    * given; returns its pid. */
   pid_t start_probe(const std::string &report, const std::string &title,
                     const std::string &owner = "", const std::string &focus = "")
   {
      std::vector<std::string> argv = { PROBE, wine_path(report), title };
      if (!owner.empty() || !focus.empty())
         argv.push_back(owner.empty() ? "-" : owner);
      if (!focus.empty())
         argv.push_back(focus);
      return start(argv);
   }

   /* Waits until the report holds the line last (or the probe ended);
    * returns the report's lines. */
   std::vector<std::string> wait_report(const std::string &report, pid_t probe, const std::string &last = "ready")
   {
      std::vector<std::string> lines;
      wait_until([&] {
         bool running = process_running(probe);
         lines = lines_of(read_file(report));
         return std::find(lines.begin(), lines.end(), last) != lines.end() || !running;
      }, 90000);
      return lines;
   }

   /* Waits for a line of the report that starts with head; the rest of it,
    * or empty. */
   std::string wait_line(const std::string &report, const std::string &head)
   {
      std::string found;
      wait_until([&] {
         for (const std::string &line : lines_of(read_file(report)))
            if (line.rfind(head, 0) == 0)
               found = line.substr(head.size());
         return !found.empty();
      }, 60000);
      return found;
   }

   /* key_to_dialog:
    *  Types key (key names apart by blanks, in turn) into the dialog the
    *  probe has in front (its "ready"), then waits for the probe to see the
    *  dialog go.
    */
   ::testing::AssertionResult key_to_dialog(const std::string &report, pid_t probe, const char *key)
   {
      std::string why;
      if (!focus_desktop(&why))
         return ::testing::AssertionFailure() << "Wine's desktop did not get the X focus: " << why;
      std::vector<std::string> args = { "key", "--delay", "100" };
      std::istringstream names(key);
      for (std::string name; names >> name;)
         args.push_back(name);
      int sent = xdo(args);
      if (sent != 0)
         return ::testing::AssertionFailure() << "xdotool key " << key << " failed with " << sent;
      std::vector<std::string> lines = wait_report(report, probe, "gone");
      if (std::find(lines.begin(), lines.end(), "gone") == lines.end())
         return ::testing::AssertionFailure() << key << " did not close the dialog: " << read_file(report);
      return ::testing::AssertionSuccess();
   }
};

/* The peace symbol on Circles: flood fills, lines and circles all run. */
const char *peace_on_circles = "[settings]\nstyle = 0\nimage = 1\n";

TEST_F(Windows, FullScreenShowsTheSceneAnimatesAndEndsOnKeyOrMouse)
{
   settings(peace_on_circles);
   picture pic;
   std::string pal;
   render(&pic, &pal);

   const std::vector<std::string> inputs[] = {
      { "key", "a" },
      { "mousemove_relative", "5", "0" },
   };
   for (const std::vector<std::string> &in : inputs) {
      pid_t pid = start({ SCR, "/s" });
      int first = wait_for_scene(pid, pic, pal);
      ASSERT_GE(first, 0) << "the screen never showed the rendered scene: " << seen;
      ASSERT_GE(wait_for_scene(pid, pic, pal, first), 0) << "the palette did not move on: " << seen;
      int code = -1;
      ASSERT_TRUE(input(pid, in)) << "ended without input";
      ASSERT_TRUE(wait_process(pid, 30000, &code)) << in[0] << " did not end the run";
      EXPECT_EQ(code, 0) << in[0];
      started.clear();
      ASSERT_EQ(xdo({ "mousemove", "300", "300" }), 0);
   }
   EXPECT_EQ(list_folder(data), std::vector<std::string>{ "Lumidaisy.ini" }) << "no screenshot without F12";
}

TEST_F(Windows, SecondFullScreenRunExits255)
{
   settings(peace_on_circles);
   picture pic;
   std::string pal;
   render(&pic, &pal);

   pid_t first = start({ SCR, "/s" });
   ASSERT_GE(wait_for_scene(first, pic, pal), 0) << seen;
   std::string out;
   EXPECT_EQ(wine_run(prefix, { SCR, "/s" }, 60000, &out), 255) << out;

   int code = -1;
   ASSERT_TRUE(input(first, { "key", "a" })) << "the first run ended";
   ASSERT_TRUE(wait_process(first, 30000, &code));
   EXPECT_EQ(code, 0);
}

/* A data folder under a name of its own: the folder APPDATA names inside
 * the Wine user's folder; none is the prefix's own AppData\Roaming, as
 * Wine sets it. */
struct folder_case {
   const char *name;
   const char *folder;
};

const folder_case folder_cases[] = {
   { "Roaming", "" },
   { "AccentedLatin", "Donn\xc3\xa9""es" },                        /* Données */
   { "Cyrillic", "\xd0\x94\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5" },  /* Данные */
   { "SymbolsOutsideTheCodePage", "\xce\xa9 \xe2\x89\x88 \xe2\x88\x9e" },    /* Ω ≈ ∞ */
   { "OutsideTheBasicPlane", "Notes \xf0\x9d\x84\x9e" },           /* a G clef: two UTF-16 units */
   { "Spaces", "Saver  settings folder" },
};

class FolderNames : public Windows, public ::testing::WithParamInterface<folder_case> {
protected:
   std::string appdata;       /* the folder's Linux path */
   std::string appdata_win;   /* and what APPDATA says */

   void SetUp() override
   {
      Windows::SetUp();
      if (HasFatalFailure())
         return;
      std::string roaming = wine_roaming_folder(prefix);
      std::string home = roaming.substr(0, roaming.rfind("/AppData/Roaming"));
      std::string user = home.substr(home.rfind('/') + 1);
      const char *folder = GetParam().folder;
      appdata = folder[0] ? home + "/" + folder : roaming;
      appdata_win = "C:\\users\\" + user + "\\" + (folder[0] ? folder : "AppData\\Roaming");
      if (folder[0]) {
         remove_tree(appdata);
         ASSERT_EQ(mkdir(appdata.c_str(), 0755), 0) << appdata;
      }
      data = appdata + "/Quillomar Software";
   }

   void TearDown() override
   {
      Windows::TearDown();
      if (GetParam().folder[0])
         remove_tree(appdata);
   }

   /* The program with APPDATA naming the folder. */
   pid_t start_here(const std::string &switch_)
   {
      return start({ WITH_ENV, "APPDATA=" + appdata_win, wine_path(SCR), switch_ });
   }
};

TEST_P(FolderNames, SettingsAreReadAndSavedAndF12SavesBesideThem)
{
   settings(peace_on_circles);

   /* read: the dialog shows the file's choices; OK writes them back */
   std::string report = tmp + "/dialog.txt";
   pid_t probe = start_probe(report, "Dialog");
   pid_t saver = start_here("/c");
   std::vector<std::string> lines = wait_report(report, probe);
   ASSERT_NE(std::find(lines.begin(), lines.end(), "ready"), lines.end()) << read_file(report);
   EXPECT_NE(std::find(lines.begin(), lines.end(), "control 1013 ComboBox - 0 Circles"), lines.end())
      << "the dialog does not show the file's style:\n" << read_file(report);
   EXPECT_NE(std::find(lines.begin(), lines.end(), "control 1022 Button 1 0 Peace Symbol"), lines.end())
      << "the dialog does not show the file's peace symbol:\n" << read_file(report);
   ASSERT_TRUE(key_to_dialog(report, probe, "Return")) << "OK did not save";
   int code = -1;
   ASSERT_TRUE(wait_process(saver, 30000, &code)) << "the dialog went but the program did not end";
   EXPECT_EQ(code, 1);
   std::string ini = read_file(data + "/Lumidaisy.ini");
   EXPECT_EQ(settings_section(ini),
             (std::vector<std::string>{ "style=0", "image=1", "image_direction=1", "style_direction=1",
                                        "image_emboss_distance=128", "speed=100", "smooth=0" })) << ini;

   /* the full-screen saver shows the file's scene; F12 saves it beside the file */
   picture pic;
   std::string pal;
   render(&pic, &pal, appdata);
   report = tmp + "/message.txt";
   saver = start_here("/s");
   int first = wait_for_scene(saver, pic, pal);
   ASSERT_GE(first, 0) << "the screen never showed the file's scene: " << seen;
   ASSERT_GE(wait_for_scene(saver, pic, pal, first), 0) << seen;

   probe = start_probe(report, "Lumidaisy Screen Saver");
   ASSERT_TRUE(input(saver, { "keydown", "F12" }));
   lines = wait_report(report, probe);
   ASSERT_EQ(xdo({ "keyup", "F12" }), 0);
   ASSERT_NE(std::find(lines.begin(), lines.end(), "ready"), lines.end()) << read_file(report);

   std::string wanted = "Screen shot saved to " + appdata_win + "\\Quillomar Software\\lumidaisy00.bmp";
   bool confirmed = false;
   for (const std::string &line : lines)
      confirmed = confirmed || line.find(wanted) != std::string::npos;
   EXPECT_TRUE(confirmed) << "wanted: " << wanted << "\n" << read_file(report);

   ASSERT_TRUE(key_to_dialog(report, probe, "Return"));
   ASSERT_TRUE(wait_process(saver, 30000, &code)) << "the saver did not end after the message went";
   EXPECT_EQ(code, 0);

   std::string shot = data + "/lumidaisy00.bmp";
   picture got;
   ASSERT_TRUE(read_bmp8(shot, &got)) << "no 8-bit BMP at " << shot;
   EXPECT_EQ(got.w, W);
   EXPECT_EQ(got.h, H);
   EXPECT_TRUE(got.index == pic.index) << "the shot is not the scene";
   int rotation = -1;
   for (int k = 1; k < 256 && rotation < 0; k++) {
      bool all = true;
      for (int i = 0; all && i < 256; i++)
         all = got.palette[i] == pic.palette[(i + k) & 255];
      if (all)
         rotation = k;
   }
   EXPECT_GT(rotation, 0) << "the palette is not the built gradient turned by some steps";
   std::vector<std::string> names = list_folder(data);
   std::sort(names.begin(), names.end());
   EXPECT_EQ(names, (std::vector<std::string>{ "Lumidaisy.ini", "lumidaisy00.bmp" }))
      << "files beside the settings other than the file and the shot";
}

INSTANTIATE_TEST_SUITE_P(Table, FolderNames, ::testing::ValuesIn(folder_cases),
                         [](const ::testing::TestParamInfo<folder_case> &i) { return std::string(i.param.name); });
/* SC_MONITORPOWER and SC_SCREENSAVE told to the full-screen saver's
 * window reach DefWindowProc (Wine's trace of its message channel shows
 * each call of it; the library's default swallows them in a full-screen
 * mode). With the display off the saver takes no steps; on again, it goes
 * on from where it stopped; a key while off ends it with 0. */
TEST_F(Windows, MonitorPowerReachesDefWindowProcAndOffTakesNoSteps)
{
   settings(peace_on_circles);
   picture pic;
   std::string pal;
   render(&pic, &pal);

   pid_t saver = start({ SCR, "/s" }, { "WINEDEBUG=-all,+message" });
   int first = wait_for_scene(saver, pic, pal);
   ASSERT_GE(first, 0) << "the screen never showed the rendered scene: " << seen;
   ASSERT_GE(wait_for_scene(saver, pic, pal, first), 0) << "the palette did not move on: " << seen;
   std::string why;
   ASSERT_TRUE(in_front(&why)) << why;

   ASSERT_TRUE(power("off"));
   EXPECT_TRUE(wait_until([&] { return wine_default_proc_saw(read_file(tmp + "/wine.txt"), 0xf170, 2); },
                          30000)) << "SC_MONITORPOWER off never reached DefWindowProc";
   int k = wait_still(saver, pic, pal);
   ASSERT_GE(k, 0) << "the steps went on with the display off: " << seen;
   for (int i = 0; i < 10; i++) {
      usleep(300000);
      ASSERT_EQ(shown_step(pic, pal), k) << "a step with the display off";
   }

   ASSERT_TRUE(power("on"));
   long long lit = steady_ms();
   /* within a second, and a second more for Wine's and the reads' delay;
    * about a second of steps at most, not the three seconds dark: 23 a
    * second, with as much again for the delay */
   int after = wait_for_scene(saver, pic, pal, k);
   ASSERT_GE(after, 0) << "the steps never went on: " << seen;
   EXPECT_LE(steady_ms() - lit, 2000) << "the steps went on late";
   EXPECT_LE(((after - k) % 256 + 256) % 256, 46) << "from step " << k << " to " << after;
   EXPECT_TRUE(wait_until([&] { return wine_default_proc_saw(read_file(tmp + "/wine.txt"), 0xf170, -1); },
                          30000)) << "SC_MONITORPOWER on never reached DefWindowProc";

   ASSERT_TRUE(power("screensave"));
   EXPECT_TRUE(wait_until([&] { return wine_default_proc_saw(read_file(tmp + "/wine.txt"), 0xf140, 0); },
                          30000)) << "SC_SCREENSAVE never reached DefWindowProc";

   ASSERT_TRUE(power("low"));
   ASSERT_GE(wait_still(saver, pic, pal), 0) << "the steps went on in low power: " << seen;
   int code = -1;
   ASSERT_TRUE(input(saver, { "key", "a" }));
   ASSERT_TRUE(wait_process(saver, 30000, &code)) << "a key with the display off did not end the run";
   EXPECT_EQ(code, 0);
}

/* The decision on each power message, where Wine sends none of its own
 * (the console's display state), in a table; and no call in the saver
 * that asks the system to keep the display on. */
TEST_F(Windows, ThePowerMessagesDecideAsTheirTableSays)
{
   std::string out;
   EXPECT_EQ(wine_run(prefix, { POWER_TABLE }, 60000, &out), 0) << out;

   ASSERT_EQ(run_process({ "x86_64-w64-mingw32-objdump", "-p", SCR }, {}, 60000, &out), 0) << out;
   EXPECT_NE(out.find("RegisterPowerSettingNotification"), std::string::npos)
      << "the saver does not ask for the display's state";
   EXPECT_EQ(out.find("SetThreadExecutionState"), std::string::npos);
}

/* What the probe reports of the settings dialog with the defaults. The
 * unaddressed controls' id -1 reads back as 65535: a dialog template
 * keeps ids in 16 bits. */
const std::vector<std::string> default_dialog = {
   "control 1 Button - 0 OK",
   "control 2 Button - 0 Cancel",
   "control 65535 Button - 0 Display Style",
   "control 65535 Button - 0 Image",
   "control 65535 Button - 0 Background Cycle Direction",
   "control 65535 Button - 0 Image Cycle Direction",
   "control 65535 Static - 0 Lumidaisy Screen Saver\\nby Quillomar Software\\nFree to use and share",
   "control 1024 Button 0 0 Inward / Clockwise",
   "control 1025 Button 1 0 Outward / Anti-clockwise",
   "control 1026 Button 1 0 Same as Background",
   "control 1027 Button 0 0 Opposite of Background",
   "control 1019 Static - 1 ",
   "control 1013 ComboBox - 0 Outward Streaks",
   "list 8 6 Circles|Rectangles|Squares|Tubes|Hallway|Moire Pattern|Outward Streaks|Random Noise",
   "control 1028 Static - 1 ",
   "control 1023 Button 1 0 None",
   "control 1022 Button 0 0 Peace Symbol",
   "control 65535 Button - 0 Cycle Speed",
   "control 65535 Button - 0 Cycle Smoothness",
   "control 1029 ComboBox - 0 100% (default)",
   "list 8 3 25%|50%|75%|100% (default)|150%|200%|300%|400%",
   "control 1030 Button 0 0 Smooth colour cycling",
};

TEST_F(Windows, SettingsDialogShowsTheTemplateAndEnterWritesSevenKeys)
{
   std::string report = tmp + "/dialog.txt";
   pid_t probe = start_probe(report, "Dialog");
   pid_t saver = start({ SCR, "/c" });
   std::vector<std::string> lines = wait_report(report, probe);
   ASSERT_GE(lines.size(), default_dialog.size() + 2) << read_file(report);
   std::vector<std::string> controls(lines.begin(), lines.begin() + default_dialog.size());
   EXPECT_EQ(controls, default_dialog);
   EXPECT_EQ(lines[default_dialog.size()], "owner 0");

   ASSERT_TRUE(key_to_dialog(report, probe, "Return"));
   int code = -1;
   ASSERT_TRUE(wait_process(saver, 30000, &code)) << "the dialog went but the program did not end";
   EXPECT_EQ(code, 1);
   std::string ini = read_file(data + "/Lumidaisy.ini");
   EXPECT_EQ(settings_section(ini),
             (std::vector<std::string>{ "style=6", "image=0", "image_direction=1", "style_direction=1",
                                        "image_emboss_distance=128", "speed=100", "smooth=0" })) << ini;
   for (const std::string &line : lines_of(ini))
      EXPECT_TRUE(line.empty() || line == "[settings]" || line.find('=') != std::string::npos) << line;
}

TEST_F(Windows, SettingsDialogEscWritesNothingOkWritesTheChoicesAndKeepsHandWrittenKeys)
{
   /* a speed above the range shows repaired; a smooth other than 1 shows ticked */
   const std::string hand = "# mine\n[settings]\nstyle = 3\nstyle5_steps = 77\ntotal_colors = 5\n"
                            "style_direction = 2\nspeed = 1000\nsmooth = 3\n[color3]\nr = 1\ng = 2\nb = 3\n";
   struct ending {
      const char *keys;
      const char *focus;       /* the control the keys go to; "": none given */
      int code;
      const char *speed, *smooth;   /* written by OK */
   };
   const ending endings[] = {
      { "Escape", "", 2, nullptr, nullptr },
      { "Return", "", 1, "speed=400", "smooth=3" },
      { "Up Up Tab space Return", "1029", 1, "speed=200", "smooth=0" },
      { "Up Up Up Up Up Up Up Return", "1029", 1, "speed=25", "smooth=3" },
   };
   int run = 0;
   for (const ending &end : endings) {
      SCOPED_TRACE(end.keys);
      settings(hand);
      std::string report = tmp + "/dialog_" + std::to_string(run++) + ".txt";
      pid_t probe = start_probe(report, "Dialog", "", end.focus);
      pid_t saver = start({ SCR, "/c" });
      std::vector<std::string> lines = wait_report(report, probe);
      ASSERT_NE(std::find(lines.begin(), lines.end(), "ready"), lines.end()) << read_file(report);
      EXPECT_NE(std::find(lines.begin(), lines.end(), "control 1013 ComboBox - 0 Tubes"), lines.end());
      EXPECT_NE(std::find(lines.begin(), lines.end(), "control 1025 Button 1 0 Outward / Anti-clockwise"), lines.end());
      EXPECT_NE(std::find(lines.begin(), lines.end(), "control 1029 ComboBox - 0 400%"), lines.end());
      EXPECT_NE(std::find(lines.begin(), lines.end(), "control 1030 Button 1 0 Smooth colour cycling"), lines.end());

      ASSERT_TRUE(key_to_dialog(report, probe, end.keys));
      int code = -1;
      ASSERT_TRUE(wait_process(saver, 30000, &code)) << "the dialog went but the program did not end";
      EXPECT_EQ(code, end.code) << end.keys;
      std::string ini = read_file(data + "/Lumidaisy.ini");
      if (end.code == 2) {
         EXPECT_EQ(ini, hand) << "Esc changed the file";
         continue;
      }
      std::vector<std::string> keys = settings_section(ini);
      for (const char *kept : { "style5_steps=77", "total_colors=5", "style=3", "style_direction=2",
                                "image=0", "image_direction=1", "image_emboss_distance=128", end.speed,
                                end.smooth })
         EXPECT_NE(std::find(keys.begin(), keys.end(), kept), keys.end()) << kept << " in\n" << ini;
      EXPECT_EQ(settings_section(ini, "color3"), (std::vector<std::string>{ "r=1", "g=2", "b=3" })) << ini;
   }
}

TEST_F(Windows, SettingsDialogIsOwnedByTheGivenWindow)
{
   std::string report = tmp + "/owned.txt";
   pid_t probe = start_probe(report, "Dialog", "Owner");
   std::string made = wait_line(report, "made ");
   ASSERT_FALSE(made.empty()) << read_file(report);
   pid_t saver = start({ SCR, "/c:" + made });
   std::vector<std::string> lines = wait_report(report, probe);
   EXPECT_NE(std::find(lines.begin(), lines.end(), "owner " + made), lines.end()) << read_file(report);
   ASSERT_NE(std::find(lines.begin(), lines.end(), "ready"), lines.end()) << read_file(report);
   ASSERT_TRUE(key_to_dialog(report, probe, "Escape"));
   int code = -1;
   ASSERT_TRUE(wait_process(saver, 30000, &code));
   EXPECT_EQ(code, 2);
}

/* The preview in a host's pane: a child window of class "sspreview" that
 * covers the pane, is shown and answers messages, and ends with 0 when the
 * host destroys the pane. (Wine puts on the screen nothing that one
 * process draws in a child of another's window: the pictures are read
 * back from the preview's window of its own, below.) */
TEST_F(Windows, PreviewFillsTheHostAndEndsWithIt)
{
   std::string report = tmp + "/host.txt";
   pid_t host = start({ HOST, "200", "150", wine_path(report) });
   std::string hwnd = wait_line(report, "host ");
   ASSERT_FALSE(hwnd.empty()) << read_file(report);

   pid_t saver = start({ SCR, "/p", hwnd });
   std::string at = wait_line(report, "at ");
   if (at.empty())
      at = wait_line(report, "at ");
   write_file(report + ".end", "");
   int code = -1;
   ASSERT_TRUE(wait_process(host, 90000, &code)) << read_file(report);
   EXPECT_EQ(code, 0) << read_file(report);
   std::vector<std::string> lines = lines_of(read_file(report));
   EXPECT_NE(std::find(lines.begin(), lines.end(), "child 200 150 0 0 1"), lines.end()) << read_file(report);
   EXPECT_NE(std::find(lines.begin(), lines.end(), "destroyed"), lines.end());

   ASSERT_TRUE(wait_process(saver, 30000, &code)) << "the preview outlived its host";
   EXPECT_EQ(code, 0);
}

/* The preview without a pane: a window of its own whose client area is
 * 256 x 256 shows the scene through the palette and cycles; closing it
 * ends the preview with 0. With the heap above 4 GB (the variant) the
 * pictures lie above it, and the same holds. */
TEST_F(Windows, PreviewShowsTheSceneThroughThePaletteAndCycles)
{
   settings(peace_on_circles);
   picture pic;
   std::string pal;
   render(&pic, &pal, "", 256, 256);
   const struct {
      const char *name;
      std::vector<std::string> program;
   } runs[] = { { "plain", { SCR } }, { "heap above 4 GB", { VARIANT, "--high-heap" } } };

   for (const auto &run : runs) {
      SCOPED_TRACE(run.name);
      std::string report = tmp + "/own-" + std::to_string(&run - runs) + ".txt";
      pid_t host = start({ HOST, "--own", wine_path(report) });
      std::vector<std::string> argv = run.program;
      argv.push_back("/p");
      pid_t saver = start(argv);
      std::string own = wait_line(report, "own ");
      if (own.empty())
         own = wait_line(report, "own ");
      int w = -1, h = -1, x = -1, y = -1;
      ASSERT_EQ(sscanf(own.c_str(), "%d %d %d %d", &w, &h, &x, &y), 4) << read_file(report);
      EXPECT_EQ(w, 256);
      EXPECT_EQ(h, 256);

      int first = wait_for_scene(saver, pic, pal, -1, x, y);
      EXPECT_GE(first, 0) << "the window never showed the rendered scene: " << seen;
      if (first >= 0) {
         EXPECT_GE(wait_for_scene(saver, pic, pal, first, x, y), 0) << "the palette did not move on: " << seen;
      }

      write_file(report + ".end", "");
      int code = -1;
      ASSERT_TRUE(wait_process(host, 90000, &code)) << read_file(report);
      EXPECT_EQ(code, 0) << read_file(report);
      ASSERT_TRUE(wait_process(saver, 30000, &code)) << "the preview outlived its window";
      EXPECT_EQ(code, 0) << "3 means the heap could not be placed above 4 GB";
   }
}

TEST_F(Windows, VersionBlockCarriesTheProjectsVersion)
{
   /* the numbers and the strings, as Explorer's properties show them */
   std::string report = tmp + "/version.txt", out;
   EXPECT_EQ(wine_run(prefix, { VERSION_PROBE, wine_path(report), wine_path(SCR) }, 60000, &out), 0)
      << read_file(report) << out;
   const std::string v = LUMIDAISY_VERSION_QUAD;
   EXPECT_EQ(lines_of(read_file(report)),
             (std::vector<std::string>{ "FILEVERSION " + v, "PRODUCTVERSION " + v,
                                        "FileVersion " + v, "ProductVersion " + v }))
      << out;
}

TEST_F(Windows, HeapAbove4GBPassesTheFullScreenPath)
{
   settings(peace_on_circles);
   int code = -1;
   picture pic;
   std::string pal;
   render(&pic, &pal);
   pid_t saver = start({ VARIANT, "--high-heap", "/s" });
   int first = wait_for_scene(saver, pic, pal);
   ASSERT_GE(first, 0) << "the screen never showed the rendered scene: " << seen;
   ASSERT_GE(wait_for_scene(saver, pic, pal, first), 0) << "the palette did not move on: " << seen;
   ASSERT_TRUE(input(saver, { "key", "a" }));
   ASSERT_TRUE(wait_process(saver, 30000, &code));
   EXPECT_EQ(code, 0) << "3 means the heap could not be placed above 4 GB";
}

TEST_F(Windows, WithoutAn8BitModeTheSaverRunsAtTheDesktopDepth)
{
   settings(peace_on_circles);
   picture pic;
   std::string pal;
   render(&pic, &pal);

   pid_t saver = start({ VARIANT, "--no-8bit", "/s" });
   int first = wait_for_scene(saver, pic, pal);
   ASSERT_GE(first, 0) << "the screen never showed the rendered scene: " << seen;
   ASSERT_GE(wait_for_scene(saver, pic, pal, first), 0) << "the palette did not move on: " << seen;
   ASSERT_TRUE(input(saver, { "key", "a" }));
   int code = -1;
   ASSERT_TRUE(wait_process(saver, 30000, &code));
   EXPECT_EQ(code, 0);
}

}  // namespace

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new WineEnvironment);
   return RUN_ALL_TESTS();
}
