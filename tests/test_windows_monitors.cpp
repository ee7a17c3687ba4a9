/* The Windows build over several monitors, under Wine on Xorg with the
 * dummy driver, whose outputs Wine sees as the system's monitors: one
 * scene per monitor, read back from the X screen and compared with the
 * render tool's pictures at each monitor's size; input ends the run; F12
 * saves the whole virtual screen.
 */
#include "tests/support/bmp8.h"
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"
#include "tests/support/xorg_dummy.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string WIN_DIR = LUMIDAISY_WIN_DIR;
const std::string SCR = WIN_DIR + "/lumidaisy.scr";
const std::string PROBE = WIN_DIR + "/tests/win/dialog_probe.exe";
const std::string DISPLAY_CHANGE = WIN_DIR + "/tests/win/display_change.exe";
const std::string POWER = WIN_DIR + "/tests/win/power_message.exe";
const std::string TITLE = "Lumidaisy Screen Saver";

/* The peace symbol on Circles: a scene with detail everywhere. */
const char *const SETTINGS = "[settings]\nstyle = 0\nimage = 1\n";

/* Generous bounds on waits for a slow, shared machine. */
const int SCENE_MS = 120000;
const int END_MS = 30000;

xorg_dummy server;
wine_prefix prefix;
std::string setup_log;
bool ready;

class MonitorsEnvironment : public ::testing::Environment {
public:
   void SetUp() override
   {
      if (!xorg_dummy_start(&server, &setup_log)) {
         setup_log = "Xorg with the dummy driver did not start:\n" + setup_log;
         return;
      }
      prefix.path = WIN_DIR + "/wineprefix-monitors";
      prefix.display = server.server.display;
      ready = wine_prefix_create_plain(prefix.path, &setup_log);
   }

   void TearDown() override
   {
      if (!prefix.path.empty())
         wine_stop(prefix);
      xorg_dummy_stop(&server);
   }
};

/* A monitor as the X screen shows it, with its scene as rendered. */
struct monitor {
   dummy_output at;
   rendered_scene scene;
   picture pic;   /* the same picture with its BMP palette */
};

/* One layout: the outputs (the first primary) and the input that ends it. */
struct layout_case {
   const char *name;
   std::vector<dummy_output> outputs;
   std::vector<std::string> input;
};

/* A plain X window of one colour, as a desktop window on some monitor. */
struct desk_window {
   Display *d = nullptr;
   Window w = 0;

   bool open(const std::string &display, int x, int y, int width, int height, uint32_t colour)
   {
      d = XOpenDisplay(display.c_str());
      if (!d)
         return false;
      XSetWindowAttributes attr;
      attr.background_pixel = colour;
      attr.override_redirect = False;
      w = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent,
                        InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attr);
      XStoreName(d, w, "Desk window");
      XMapWindow(d, w);
      XSync(d, False);
      return true;
   }

   ~desk_window()
   {
      if (d) {
         XDestroyWindow(d, w);
         XCloseDisplay(d);
      }
   }
};

class WindowsMonitors : public ::testing::Test {
protected:
   std::string tmp, data;
   std::vector<pid_t> started;
   std::vector<monitor> monitors;
   int screen_w = 0, screen_h = 0;

   void SetUp() override
   {
      ASSERT_TRUE(ready) << "the set-up failed:\n" << setup_log;
      tmp = make_temp_dir();
      data = wine_roaming_folder(prefix) + "/Quillomar Software";
      remove_tree(data);
      mkdir(data.c_str(), 0755);
      write_file(data + "/Lumidaisy.ini", SETTINGS);
      x_focus_pointer_root(server.server.display);
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         write_file(tmp + "/winedbg.txt", wine_backtraces(prefix));
         printf("Windows output:\n%s\n", read_file(tmp + "/wine.log").c_str());
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.server.display,
                       { tmp + "/wine.log", tmp + "/winedbg.txt" });
      }
      xdo({ "keyup", "F12" });
      for (pid_t pid : started)
         kill_process(pid);
      wine_stop(prefix);
      remove_tree(tmp);
   }

   int xdo(const std::vector<std::string> &args)
   {
      return xdotool_run(server.server.display, args);
   }

   pid_t start(const std::vector<std::string> &argv, const std::vector<std::string> &env = {})
   {
      pid_t pid = wine_spawn(prefix, argv, tmp + "/wine.log", 300, env);
      started.push_back(pid);
      return pid;
   }

   /* Lays the outputs out, renders each one's scene at its size, and puts
    * the pointer in the middle of the primary monitor. */
   void lay_out(const std::vector<dummy_output> &outputs)
   {
      std::string log;
      ASSERT_TRUE(xorg_dummy_layout(server.server.display, outputs, &log)) << log;
      monitors.clear();
      screen_w = screen_h = 0;
      for (size_t i = 0; i < outputs.size(); i++) {
         monitor m;
         m.at = outputs[i];
         std::string dir = tmp + "/render" + std::to_string(i), why;
         mkdir(dir.c_str(), 0755);
         ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, m.at.w, m.at.h, dir,
                                  { "APPDATA=" + wine_roaming_folder(prefix) }, &m.scene, &why)) << why;
         ASSERT_TRUE(read_bmp8(dir + "/scene.bmp", &m.pic));
         monitors.push_back(m);
         screen_w = std::max(screen_w, m.at.x + m.at.w);
         screen_h = std::max(screen_h, m.at.y + m.at.h);
      }
      const dummy_output &primary = outputs[0];
      xdo({ "mousemove", std::to_string(primary.x + primary.w / 2), std::to_string(primary.y + primary.h / 2) });
   }

   /* shown_step:
    *  The one cycling step at which every monitor shows its own scene, and
    *  the screen no monitor shows index 0; -1 when there is none. What was
    *  seen goes into *seen.
    */
   int shown_step(std::string *seen)
   {
      std::vector<uint32_t> px;
      if (!x_grab(server.server.display, 0, 0, 0, screen_w, screen_h, &px)) {
         *seen = "the screen could not be read";
         return -1;
      }
      int common = -2;
      *seen = "steps";
      for (const monitor &m : monitors) {
         int k = scene_step(m.scene, px, screen_w, m.at.x, m.at.y);
         *seen += " " + std::to_string(k);
         if (k < 0 || (common != -2 && k != common))
            return -1;
         common = k;
      }
      const unsigned char *raw = (const unsigned char *)monitors[0].scene.raw_palette.data();
      uint32_t zero = x_shown_colour(raw + 4 * (common & 255));
      for (int y = 0; y < screen_h; y++)
         for (int x = 0; x < screen_w; x++) {
            bool on_one = false;
            for (const monitor &m : monitors)
               on_one = on_one || (x >= m.at.x && x < m.at.x + m.at.w && y >= m.at.y && y < m.at.y + m.at.h);
            if (!on_one && px[(size_t)y * screen_w + x] != zero) {
               *seen += ", but not index 0 at " + std::to_string(x) + "," + std::to_string(y);
               return -1;
            }
         }
      return common;
   }

   /* wait_for_scene:
    *  Waits until the screen shows the scenes at a step other than
    *  other_than, while the saver runs: a saver that ends fails at once
    *  with its exit code. The step, or -1.
    */
   int wait_for_scene(pid_t saver, int other_than = -1)
   {
      int k = -1, code = 0;
      bool ended = false;
      std::string seen;
      wait_for([&](std::string *note) {
         if (waitpid(saver, &code, WNOHANG) == saver) {
            ended = true;
            return true;
         }
         k = shown_step(note);
         return k >= 0 && k != other_than;
      }, SCENE_MS, &seen);
      if (ended) {
         started.erase(std::remove(started.begin(), started.end(), saver), started.end());
         ADD_FAILURE() << "the saver ended while the scene was awaited, status " << code;
         return -1;
      }
      if (k < 0 || k == other_than)
         ADD_FAILURE() << "the screen never showed the scenes (" << seen << ")";
      return (k >= 0 && k != other_than) ? k : -1;
   }

   /* Waits until the keyboard goes to a window titled title. */
   bool wait_focus(const std::string &title)
   {
      std::string seen;
      bool got = wait_for([&](std::string *note) {
         *note = x_focus_name(server.server.display);
         return *note == title;
      }, END_MS, &seen);
      EXPECT_TRUE(got) << "the keyboard went to \"" << seen << "\", not " << title;
      return got;
   }

   /* Waits up to END_MS for the saver to end; its exit code, or -1. */
   int wait_end(pid_t saver)
   {
      int code = -1;
      if (!wait_process(saver, END_MS, &code))
         return -1;
      started.erase(std::remove(started.begin(), started.end(), saver), started.end());
      return code;
   }
};

const dummy_output PRIMARY_FIRST = { 0, 0, 1024, 768 };
const dummy_output SECOND_RIGHT = { 1024, 0, 800, 600 };
const dummy_output PRIMARY_RIGHT = { 800, 0, 1024, 768 };
const dummy_output SECOND_LEFT = { 0, 0, 800, 600 };

const layout_case layouts[] = {
   { "SecondRightEndedByAKey", { PRIMARY_FIRST, SECOND_RIGHT }, { "key", "a" } },
   { "SecondLeftEndedByAKey", { PRIMARY_RIGHT, SECOND_LEFT }, { "key", "a" } },
   { "SecondRightEndedByThePointer", { PRIMARY_FIRST, SECOND_RIGHT }, { "mousemove_relative", "5", "0" } },
   { "SecondLeftEndedByThePointer", { PRIMARY_RIGHT, SECOND_LEFT }, { "mousemove_relative", "0", "5" } },
};

class Layouts : public WindowsMonitors, public ::testing::WithParamInterface<layout_case> {};

TEST_P(Layouts, EachMonitorShowsItsOwnSceneOverTheDesktopUntilInput)
{
   const layout_case &c = GetParam();
   ASSERT_NO_FATAL_FAILURE(lay_out(c.outputs));

   /* a window on the second monitor, seen before the saver starts */
   const dummy_output &second = c.outputs[1];
   const uint32_t magenta = 0xFF00FF;
   desk_window desk;
   ASSERT_TRUE(desk.open(server.server.display, second.x + 100, second.y + 100, 300, 200, magenta));
   ASSERT_TRUE(wait_until([&] {
      std::vector<uint32_t> px;
      return x_grab(server.server.display, 0, second.x + 100, second.y + 100, 300, 200, &px) &&
             std::all_of(px.begin(), px.end(), [&](uint32_t p) { return p == magenta; });
   }, END_MS)) << "the desk window never showed";

   pid_t saver = start({ SCR, "/s" });
   int first = wait_for_scene(saver);
   ASSERT_GE(first, 0);
   ASSERT_GE(wait_for_scene(saver, first), 0) << "the palette did not move on";

   /* the scene over the second monitor hides the window, which is still there */
   int w = 0, h = 0;
   unsigned long parent = 0;
   EXPECT_TRUE(x_window_geometry(server.server.display, desk.w, &w, &h, &parent));

   if (c.input[0] == "key") {
      ASSERT_TRUE(wait_focus(TITLE));
   }
   xdo(c.input);
   EXPECT_EQ(wait_end(saver), 0) << c.input[0] << " did not end the run with 0";
   EXPECT_EQ(list_folder(data), std::vector<std::string>{ "Lumidaisy.ini" }) << "no screenshot without F12";
}

INSTANTIATE_TEST_SUITE_P(Table, Layouts, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<layout_case> &info) { return info.param.name; });

TEST_F(WindowsMonitors, F12SavesTheWholeVirtualScreen)
{
   ASSERT_NO_FATAL_FAILURE(lay_out({ PRIMARY_RIGHT, SECOND_LEFT }));

   pid_t saver = start({ SCR, "/s" });
   int first = wait_for_scene(saver);
   ASSERT_GE(first, 0);
   ASSERT_TRUE(wait_focus(TITLE));

   std::string report = tmp + "/message.txt";
   pid_t probe = start({ PROBE, wine_path(report), TITLE });
   xdo({ "keydown", "F12" });
   std::vector<std::string> lines;
   std::string seen;
   bool shown = wait_for([&](std::string *note) {
      lines = lines_of(read_file(report));
      *note = read_file(report);
      int status;
      return std::find(lines.begin(), lines.end(), "ready") != lines.end() ||
             waitpid(probe, &status, WNOHANG) == probe;
   }, SCENE_MS, &seen);
   xdo({ "keyup", "F12" });
   ASSERT_TRUE(shown && std::find(lines.begin(), lines.end(), "ready") != lines.end())
      << "no message box: " << seen;
   bool confirmed = false;
   for (const std::string &line : lines)
      confirmed = confirmed || line.find("Screen shot saved to C:\\users\\") != std::string::npos;
   EXPECT_TRUE(confirmed) << read_file(report);

   ASSERT_TRUE(wait_focus(TITLE));
   xdo({ "key", "Return" });
   EXPECT_EQ(wait_end(saver), 0) << "the saver did not end after the message";

   picture got;
   ASSERT_TRUE(read_bmp8(data + "/lumidaisy00.bmp", &got)) << "no 8-bit BMP saved";
   ASSERT_EQ(got.w, screen_w);
   ASSERT_EQ(got.h, screen_h);
   for (const monitor &m : monitors) {
      bool same = true;
      for (int y = 0; same && y < m.at.h; y++)
         same = std::equal(&m.scene.index[(size_t)y * m.at.w], &m.scene.index[(size_t)(y + 1) * m.at.w],
                           &got.index[(size_t)(m.at.y + y) * got.w + m.at.x]);
      EXPECT_TRUE(same) << "the shot's part at " << m.at.x << "," << m.at.y << " is not that monitor's scene";
   }
   /* below the smaller monitor, no monitor shows: index 0 */
   const dummy_output &small = monitors[1].at;
   for (int y = small.y + small.h; y < screen_h; y++) {
      for (int x = small.x; x < small.x + small.w; x++) {
         ASSERT_EQ(got.index[(size_t)y * got.w + x], 0) << x << "," << y;
      }
   }

   int rotation = -1;
   for (int k = 1; k < 256 && rotation < 0; k++) {
      bool all = true;
      for (int i = 0; all && i < 256; i++)
         all = got.palette[i] == monitors[0].pic.palette[(i + k) & 255];
      if (all)
         rotation = k;
   }
   EXPECT_GT(rotation, 0) << "the palette is not the built gradient turned by some steps";
}

/* white_span:
 *  The first and last column of white (0xFFFFFF) in the rows y..y+h-1
 *  of the monitor at, as screen columns; false when there is none.
 */
bool white_span(const std::vector<uint32_t> &px, int screen_w, const dummy_output &at, int y, int h,
                int *first, int *last)
{
   *first = at.x + at.w;
   *last = -1;
   for (int row = y; row < y + h; row++)
      for (int x = at.x; x < at.x + at.w; x++)
         if (px[(size_t)row * screen_w + x] == 0xFFFFFF) {
            *first = std::min(*first, x);
            *last = std::max(*last, x);
         }
   return *last >= 0;
}

class Waiting : public WindowsMonitors, public ::testing::WithParamInterface<layout_case> {};

TEST_P(Waiting, TheTextShowsCentredOnEachMonitorWhileTheSceneIsBuilt)
{
   /* the densest moire takes minutes: the text stays while the test looks */
   write_file(data + "/Lumidaisy.ini", "[settings]\nstyle = 5\nstyle5_steps = 33554431\n");
   const std::vector<dummy_output> &outputs = GetParam().outputs;
   std::string log;
   ASSERT_TRUE(xorg_dummy_layout(server.server.display, outputs, &log)) << log;
   const dummy_output &primary = outputs[0];
   int screen_w = 0, screen_h = 0;
   for (const dummy_output &at : outputs) {
      screen_w = std::max(screen_w, at.x + at.w);
      screen_h = std::max(screen_h, at.y + at.h);
   }
   xdo({ "mousemove", std::to_string(primary.x + primary.w / 2), std::to_string(primary.y + primary.h / 2) });

   pid_t saver = start({ SCR, "/s" });
   std::string seen;
   bool shown = wait_for([&](std::string *note) {
      if (process_ended(saver, "the saver", note))
         return true;
      std::vector<uint32_t> px;
      if (!x_grab(server.server.display, 0, 0, 0, screen_w, screen_h, &px)) {
         *note = "the screen could not be read";
         return false;
      }
      /* the text's one line of 8-pixel letters, from each monitor's
       * middle row down, its white centred on the monitor's middle */
      *note = "";
      bool all = true;
      for (const dummy_output &at : outputs) {
         int first, last, mid = at.x + at.w / 2;
         bool white = white_span(px, screen_w, at, at.y + at.h / 2, 8, &first, &last);
         *note += "monitor at " + std::to_string(at.x) + "," + std::to_string(at.y) + ": " +
                  (white ? "white " + std::to_string(first) + ".." + std::to_string(last)
                         : std::string("no white")) + "; ";
         all = all && white && last - first > 100 && std::abs((first + last + 1) / 2 - mid) <= 8;
      }
      return all;
   }, SCENE_MS, &seen);
   ASSERT_TRUE(shown && process_running(saver)) << "no \"Generating image, please wait...\" on each monitor: "
                                                << seen;

   xdo(GetParam().input);
   EXPECT_EQ(wait_end(saver), 0) << GetParam().input[0] << " did not end the generation with 0";
}

INSTANTIATE_TEST_SUITE_P(Table, Waiting, ::testing::Values(layouts[1], layouts[2]),
                         [](const ::testing::TestParamInfo<layout_case> &info) { return info.param.name; });

/* The window over both monitors lets SC_MONITORPOWER reach DefWindowProc
 * too (Wine's trace of its message channel shows the call); off, no step;
 * on, the steps go on; a key while off ends the run with 0. */
TEST_F(WindowsMonitors, MonitorPowerReachesDefWindowProcAndOffTakesNoSteps)
{
   ASSERT_NO_FATAL_FAILURE(lay_out({ PRIMARY_FIRST, SECOND_RIGHT }));

   pid_t saver = start({ SCR, "/s" }, { "WINEDEBUG=-all,+message" });
   int first = wait_for_scene(saver);
   ASSERT_GE(first, 0);
   ASSERT_GE(wait_for_scene(saver, first), 0) << "the palette did not move on";
   ASSERT_TRUE(wait_focus(TITLE));

   std::string out;
   ASSERT_EQ(wine_run(prefix, { POWER, TITLE, "off" }, 60000, &out), 0) << out;
   EXPECT_TRUE(wait_until([&] { return wine_default_proc_saw(read_file(tmp + "/wine.log"), 0xf170, 2); },
                          END_MS)) << "SC_MONITORPOWER off never reached DefWindowProc";
   std::string seen;
   int still = wait_steady([&](std::string *note) { return shown_step(note); }, 500, END_MS, &seen);
   ASSERT_GE(still, 0) << "the steps went on with the display off: " << seen;
   for (int i = 0; i < 6; i++) {
      usleep(300000);
      ASSERT_EQ(shown_step(&seen), still) << "a step with the display off: " << seen;
   }

   ASSERT_EQ(wine_run(prefix, { POWER, TITLE, "on" }, 60000, &out), 0) << out;
   auto now_ms = [] {
      using namespace std::chrono;
      return (long long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
   };
   long long lit = now_ms();
   ASSERT_GE(wait_for_scene(saver, still), 0) << "the steps never went on";
   EXPECT_LE(now_ms() - lit, 2500) << "the steps went on late (a second, and Wine's and the reads' delay)";

   ASSERT_EQ(wine_run(prefix, { POWER, TITLE, "off" }, 60000, &out), 0) << out;
   ASSERT_TRUE(wait_focus(TITLE));
   xdo({ "key", "a" });
   EXPECT_EQ(wait_end(saver), 0) << "a key with the display off did not end the run with 0";
}

TEST_F(WindowsMonitors, ADisplayChangeEndsTheRunCleanly)
{
   ASSERT_NO_FATAL_FAILURE(lay_out({ PRIMARY_FIRST, SECOND_RIGHT }));

   pid_t saver = start({ SCR, "/s" });
   ASSERT_GE(wait_for_scene(saver), 0);
   std::string out;
   ASSERT_EQ(wine_run(prefix, { DISPLAY_CHANGE, TITLE }, 60000, &out), 0) << out;
   EXPECT_EQ(wait_end(saver), 0) << "a display change did not end the run with 0";
   EXPECT_EQ(list_folder(data), std::vector<std::string>{ "Lumidaisy.ini" });
}

}  // namespace

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new MonitorsEnvironment);
   return RUN_ALL_TESTS();
}
