/* The full-screen saver keeps its screen: it shows nothing until both the
 * keyboard and the pointer are its own, and gives up with one line when
 * another program keeps either; it stays above windows mapped after it;
 * and it follows RandR changes of the screen's size and monitors. Real X
 * servers (Xvfb; Xorg with the dummy driver for RandR), the tests' own
 * small X clients (lumidaisy-test-xclient), the screen read back.
 */
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/wait.h"
#include "tests/support/xorg_dummy.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const char *const TITLE = "Lumidaisy Screen Saver";
const int W = 640;   /* the Xvfb screen */
const int H = 480;
const int DEADLINE_MS = 60000;   /* bounds a hang only */

/* The peace symbol on Circles: a scene with detail everywhere. */
const char *const SETTINGS = "[settings]\nstyle = 0\nimage = 1\n";

/* index_of:
 *  The index of the first line of lines from from on that equals line (or
 *  starts with it, with prefix); -1 when there is none.
 */
int index_of(const std::vector<std::string> &lines, const std::string &line, size_t from = 0,
             bool prefix = false)
{
   for (size_t i = from; i < lines.size(); i++)
      if (prefix ? lines[i].compare(0, line.size(), line) == 0 : lines[i] == line)
         return (int)i;
   return -1;
}

/* What the tests share: a folder with the settings, the saver and the
 * clients started (ended at the end), and evidence on failure. Each saver
 * takes its one-run lock in its own settings folder. */
class ScreenTest : public ::testing::Test {
protected:
   std::string tmp, appdata, display;
   std::vector<pid_t> started;
   int clients = 0;

   void SetUp() override
   {
      tmp = make_temp_dir();
      appdata = tmp + "/appdata";
      mkdir(appdata.c_str(), 0755);
      std::string data = appdata + "/Quillomar Software";
      mkdir(data.c_str(), 0755);
      write_file(data + "/Lumidaisy.ini", SETTINGS);
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         std::vector<std::string> logs = { tmp + "/saver.log" };
         for (int i = 0; i < clients; i++)
            logs.push_back(client_log(i));
         printf("saver output:\n%s\n", read_file(tmp + "/saver.log").c_str());
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), display, logs);
      }
      for (pid_t pid : started)
         kill_process(pid);
      remove_tree(tmp);
   }

   std::string client_log(int i) const { return tmp + "/client" + std::to_string(i) + ".log"; }

   pid_t start_saver(void)
   {
      pid_t pid = spawn_process({ LUMIDAISY_BIN, "/s" },
                                { "DISPLAY=" + display, "APPDATA=" + appdata, "XDG_RUNTIME_DIR",
                                  "XSCREENSAVER_WINDOW" },
                                (tmp + "/saver.log").c_str());
      started.push_back(pid);
      return pid;
   }

   /* start_client:
    *  lumidaisy-test-xclient with args; its output goes to client_log(*log).
    */
   pid_t start_client(const std::vector<std::string> &args, int *log)
   {
      *log = clients++;
      std::vector<std::string> argv = { LUMIDAISY_XCLIENT_BIN };
      argv.insert(argv.end(), args.begin(), args.end());
      pid_t pid = spawn_process(argv, { "DISPLAY=" + display }, client_log(*log).c_str());
      started.push_back(pid);
      return pid;
   }

   std::vector<std::string> client_lines(int log) const
   {
      return lines_of(read_file(client_log(log)));
   }

   /* What the last wait saw, for the failure message. */
   std::string seen;

   /* wait_line:
    *  Waits until client log says line (or a line starting with it, with
    *  prefix) at or after its line from; the line's index, or -1.
    */
   int wait_line(int log, const std::string &line, size_t from = 0, bool prefix = false)
   {
      int at = -1;
      wait_for([&](std::string *note) {
                  std::vector<std::string> lines = client_lines(log);
                  at = index_of(lines, line, from, prefix);
                  *note = "the client said: " + tail_lines(read_file(client_log(log)), 6);
                  return at >= 0;
               }, DEADLINE_MS, &seen);
      return at;
   }

   /* wait_end:
    *  The saver's exit code once it has ended; -1 when it runs on.
    */
   int wait_end(pid_t saver)
   {
      int code = -1;
      if (!wait_process(saver, DEADLINE_MS, &code))
         return -1;
      started.erase(std::remove(started.begin(), started.end(), saver), started.end());
      return code;
   }

   int xdo(const std::vector<std::string> &args) { return xdotool_run(display, args); }
};

/* ---- the keyboard and the pointer ---- */

/* held_elsewhere:
 *  Whether another client holds the keyboard and the pointer of display:
 *  neither can be grabbed (what could be is given back at once).
 */
bool held_elsewhere(const std::string &display, std::string *note)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d) {
      *note = "the display cannot be opened";
      return false;
   }
   Window root = DefaultRootWindow(d);
   int keyboard = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
   int pointer = XGrabPointer(d, root, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                              CurrentTime);
   XUngrabKeyboard(d, CurrentTime);
   XUngrabPointer(d, CurrentTime);
   XCloseDisplay(d);
   *note = std::string("the keyboard ") + (keyboard == AlreadyGrabbed ? "is held" : "is free") +
           ", the pointer " + (pointer == AlreadyGrabbed ? "is held" : "is free");
   return keyboard == AlreadyGrabbed && pointer == AlreadyGrabbed;
}

struct grab_case {
   const char *name;
   const char *what;    /* what the other client grabs: keyboard, pointer, both */
   const char *hold;    /* for how many ms, or forever */
   const char *line;    /* the saver's line when it must give up; nullptr: it shows */
};

const grab_case grab_cases[] = {
   { "KeyboardHalfASecond", "keyboard", "500", nullptr },
   { "PointerHalfASecond", "pointer", "500", nullptr },
   { "BothHalfASecond", "both", "500", nullptr },
   { "KeyboardOneAndAHalfSeconds", "keyboard", "1500", nullptr },
   { "PointerOneAndAHalfSeconds", "pointer", "1500", nullptr },
   { "BothOneAndAHalfSeconds", "both", "1500", nullptr },
   { "KeyboardForGood", "keyboard", "forever",
     "lumidaisy: another program kept the keyboard for 5 s: the screen is left uncovered" },
   { "PointerForGood", "pointer", "forever",
     "lumidaisy: another program kept the pointer for 5 s: the screen is left uncovered" },
   { "BothForGood", "both", "forever",
     "lumidaisy: another program kept the keyboard and the pointer for 5 s: the screen is left "
     "uncovered" },
};

class Grabs : public ScreenTest, public ::testing::WithParamInterface<grab_case> {
protected:
   static xvfb_server server;

   static void SetUpTestSuite() { ASSERT_TRUE(xvfb_start(&server, W, H, 24)); }
   static void TearDownTestSuite() { xvfb_stop(&server); }

   void SetUp() override
   {
      ScreenTest::SetUp();
      display = server.display;
      xdo({ "mousemove", "400", "300" });
   }
};

xvfb_server Grabs::server;

/* The watch window has the keyboard focus, under another client's grab.
 * Either the saver covers the screen only once it holds both grabs, and
 * the keys typed then never reach the window under it; or it gives up
 * with its line and exit status 1, having covered nothing. */
TEST_P(Grabs, TheSaverTakesBothOrShowsNothing)
{
   const grab_case &c = GetParam();
   int watch;
   start_client({ "watch", c.what, c.hold }, &watch);
   ASSERT_GE(wait_line(watch, "held"), 0) << "the watch window never took its grab: " << seen;

   pid_t saver = start_saver();
   if (c.line) {
      int code = wait_end(saver);
      EXPECT_EQ(code, 1) << "the saver did not give up with 1";
      EXPECT_EQ(lines_of(read_file(tmp + "/saver.log")), std::vector<std::string>{ c.line });
      std::vector<std::string> lines = client_lines(watch);
      EXPECT_LT(index_of(lines, "visibility partial"), 0) << "the saver covered a part of the screen";
      EXPECT_LT(index_of(lines, "visibility obscured"), 0) << "the saver covered the screen";
      return;
   }

   int released = wait_line(watch, "released");
   ASSERT_GE(released, 0) << "the watch window never let go: " << seen;
   int covered = wait_line(watch, "visibility obscured");
   ASSERT_GE(covered, 0) << "the saver never covered the screen: " << seen;
   EXPECT_GT(covered, released) << "the saver covered the screen while the other client held its grab";
   /* the grabs came before the window */
   EXPECT_TRUE(held_elsewhere(display, &seen)) << "the saver shows without both grabs: " << seen;

   ASSERT_EQ(xdo({ "type", "echo typed-blind" }), 0);
   EXPECT_EQ(wait_end(saver), 0) << "typing did not end the saver with 0";
   /* keys typed after the saver went may reach the window: none before */
   ASSERT_GE(wait_line(watch, "visibility unobscured", covered), 0) << seen;
   std::vector<std::string> lines = client_lines(watch);
   int shown_again = index_of(lines, "visibility unobscured", covered);
   for (int i = covered; i < shown_again; i++)
      EXPECT_NE(lines[i].compare(0, 4, "key "), 0) << "a key reached the hidden window: " << lines[i];
}

INSTANTIATE_TEST_SUITE_P(Table, Grabs, ::testing::ValuesIn(grab_cases),
                         [](const ::testing::TestParamInfo<grab_case> &info) { return info.param.name; });

/* ---- windows mapped over the saver ---- */

struct cover_case {
   const char *name;
   int x, y, w, h;
   bool fight;   /* the window raises itself whenever it is covered */
};

const cover_case cover_cases[] = {
   { "OverAPart", 100, 80, 240, 160, false },
   { "OverAll", 0, 0, W, H, false },
   { "FightingOverAPart", 100, 80, 240, 160, true },
   { "FightingOverAll", 0, 0, W, H, true },
};

class Covers : public ScreenTest, public ::testing::WithParamInterface<cover_case> {
protected:
   static xvfb_server server;
   static rendered_scene scene;
   static std::string setup_error;

   static void SetUpTestSuite()
   {
      if (!xvfb_start(&server, W, H, 24)) {
         setup_error = "Xvfb did not start";
         return;
      }
      std::string dir = make_temp_dir(), data = dir + "/appdata/Quillomar Software";
      mkdir((dir + "/appdata").c_str(), 0755);
      mkdir(data.c_str(), 0755);
      write_file(data + "/Lumidaisy.ini", SETTINGS);
      if (!render_scene(LUMIDAISY_RENDER_BIN, W, H, dir, { "APPDATA=" + dir + "/appdata" }, &scene,
                        &setup_error))
         setup_error = "the scene: " + setup_error;
      remove_tree(dir);
   }

   static void TearDownTestSuite() { xvfb_stop(&server); }

   void SetUp() override
   {
      ScreenTest::SetUp();
      ASSERT_EQ(setup_error, "");
      display = server.display;
      xdo({ "mousemove", "600", "20" });
   }

   /* wait_whole_scene:
    *  Waits until the whole screen shows the scene while saver runs.
    */
   bool wait_whole_scene(pid_t saver)
   {
      bool ended = false;
      bool shown = wait_for([&](std::string *note) {
                               std::vector<uint32_t> px;
                               if (x_grab(display, 0, 0, 0, W, H, &px) && scene_step(scene, px, W, 0, 0) >= 0)
                                  return true;
                               if (process_ended(saver, "the saver", note))
                                  return ended = true;
                               *note = "the screen does not show the whole scene";
                               return false;
                            }, DEADLINE_MS, &seen);
      return shown && !ended;
   }
};

xvfb_server Covers::server;
rendered_scene Covers::scene;
std::string Covers::setup_error;

/* A window mapped over the running saver goes under it again, and the
 * whole scene shows; one that raises itself in turn is raised over only
 * a few times a second (at most two), and the saver still ends on input. */
TEST_P(Covers, TheSaverStaysOnTop)
{
   const cover_case &c = GetParam();
   pid_t saver = start_saver();
   ASSERT_TRUE(wait_whole_scene(saver)) << "the saver never showed its scene: " << seen;

   int cover;
   std::vector<std::string> args = { "cover", std::to_string(c.x), std::to_string(c.y),
                                     std::to_string(c.w), std::to_string(c.h) };
   if (c.fight)
      args.push_back("fight");
   start_client(args, &cover);
   if (!c.fight) {
      int mapped = wait_line(cover, "mapped");
      ASSERT_GE(mapped, 0) << "the cover never came: " << seen;
      int under = wait_line(cover, "visibility obscured");
      ASSERT_GE(under, 0) << "the saver never went over the cover: " << seen;
      EXPECT_TRUE(wait_whole_scene(saver)) << "the scene is not whole above the cover: " << seen;
      EXPECT_EQ(index_of(client_lines(cover), "visibility unobscured", under), -1)
         << "the cover came up again";
      EXPECT_EQ(index_of(client_lines(cover), "visibility partial", under), -1)
         << "the cover came up again";
   }
   else {
      /* each "raised" answers one raise of the saver's */
      int first = wait_line(cover, "raised 1 ", 0, true);
      int ninth = wait_line(cover, "raised 9 ", 0, true);
      ASSERT_GE(first, 0) << "the saver never went over the fighting cover: " << seen;
      ASSERT_GE(ninth, 0) << "the saver gave up the fight for good: " << seen;
      std::vector<std::string> lines = client_lines(cover);
      long long t1 = 0, t9 = 0;
      ASSERT_EQ(sscanf(lines[first].c_str(), "raised 1 at %lld", &t1), 1) << lines[first];
      ASSERT_EQ(sscanf(lines[ninth].c_str(), "raised 9 at %lld", &t9), 1) << lines[ninth];
      /* eight raises at two a second take four seconds; an endless fight
       * takes a few milliseconds */
      EXPECT_GE(t9 - t1, 1000) << "the saver raised itself eight times in " << (t9 - t1) << " ms";
   }
   ASSERT_EQ(xdo({ "mousemove", "300", "200" }), 0);
   EXPECT_EQ(wait_end(saver), 0) << "moving the pointer did not end the saver with 0";
}

INSTANTIATE_TEST_SUITE_P(Table, Covers, ::testing::ValuesIn(cover_cases),
                         [](const ::testing::TestParamInfo<cover_case> &info) { return info.param.name; });

/* ---- RandR changes ---- */

/* screen_size:
 *  The screen's size as the server has it now; false when it cannot be
 *  asked.
 */
bool screen_size(const std::string &display, int *w, int *h)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   Window root;
   int x, y;
   unsigned int rw, rh, border, depth;
   bool ok = XGetGeometry(d, DefaultRootWindow(d), &root, &x, &y, &rw, &rh, &border, &depth) != 0;
   XCloseDisplay(d);
   *w = (int)rw;
   *h = (int)rh;
   return ok;
}

/* window_box:
 *  Where window win is on the screen and its size; false when it is not
 *  there or not viewable.
 */
bool window_box(const std::string &display, unsigned long win, int *x, int *y, int *w, int *h)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   XWindowAttributes attr;
   Window child;
   bool ok = XGetWindowAttributes(d, (Window)win, &attr) && attr.map_state == IsViewable &&
             XTranslateCoordinates(d, (Window)win, DefaultRootWindow(d), 0, 0, x, y, &child);
   XCloseDisplay(d);
   *w = attr.width;
   *h = attr.height;
   return ok;
}

/* One layout of the dummy outputs, the first primary. */
struct randr_step {
   const char *what;
   std::vector<dummy_output> outputs;
};

/* From 1280x720 the screen grows, shrinks, gets a second monitor, and the
 * two swap places (the same screen size; the pointer, on the first, is
 * moved along with it by the server). */
const randr_step randr_steps[] = {
   { "1280x720", { { 0, 0, 1280, 720 } } },
   { "1920x1080", { { 0, 0, 1920, 1080 } } },
   { "1024x768", { { 0, 0, 1024, 768 } } },
   { "1024x768 and 800x600 right of it", { { 0, 0, 1024, 768 }, { 1024, 0, 800, 600 } } },
   { "1024x768 and 800x600 left of it", { { 800, 0, 1024, 768 }, { 0, 0, 800, 600 } } },
};

class RandR : public ScreenTest {
protected:
   static xorg_dummy server;
   static std::string setup_log;

   static void SetUpTestSuite()
   {
      if (!xorg_dummy_start(&server, &setup_log))
         setup_log = "Xorg with the dummy driver did not start:\n" + setup_log;
   }

   static void TearDownTestSuite() { xorg_dummy_stop(&server); }

   std::map<std::pair<int, int>, rendered_scene> scenes;   /* by size */

   void SetUp() override
   {
      ScreenTest::SetUp();
      ASSERT_FALSE(server.dir.empty()) << setup_log;
      display = server.server.display;
   }

   /* scene_at:
    *  The scene at w x h, rendered once.
    */
   const rendered_scene *scene_at(int w, int h)
   {
      auto found = scenes.find({ w, h });
      if (found != scenes.end())
         return &found->second;
      std::string dir = tmp + "/" + std::to_string(w) + "x" + std::to_string(h), why;
      mkdir(dir.c_str(), 0755);
      rendered_scene s;
      if (!render_scene(LUMIDAISY_RENDER_BIN, w, h, dir, { "APPDATA=" + appdata }, &s, &why)) {
         ADD_FAILURE() << why;
         return nullptr;
      }
      return &(scenes[{ w, h }] = s);
   }

   /* lay_out:
    *  The step's layout, checked: the screen has its size.
    */
   void lay_out(const randr_step &step, int *screen_w, int *screen_h)
   {
      std::string log;
      ASSERT_TRUE(xorg_dummy_layout(display, step.outputs, &log)) << step.what << ": " << log;
      *screen_w = *screen_h = 0;
      for (const dummy_output &o : step.outputs) {
         *screen_w = std::max(*screen_w, o.x + o.w);
         *screen_h = std::max(*screen_h, o.y + o.h);
      }
      int w = 0, h = 0;
      ASSERT_TRUE(wait_until([&] { return screen_size(display, &w, &h) && w == *screen_w && h == *screen_h; },
                             DEADLINE_MS))
         << step.what << ": xrandr left the screen at " << w << "x" << h;
   }

   /* shows_step:
    *  Whether the saver's window covers the w x h screen and each output
    *  shows its own scene through one and the same palette step, index 0
    *  between them; what was seen in *note.
    */
   bool shows_step(unsigned long win, const randr_step &step, int w, int h, std::string *note)
   {
      int x, y, ww, wh;
      if (!window_box(display, win, &x, &y, &ww, &wh)) {
         *note = "the saver's window is gone";
         return false;
      }
      if (x != 0 || y != 0 || ww != w || wh != h) {
         *note = "the saver's window is " + std::to_string(ww) + "x" + std::to_string(wh) + " at " +
                 std::to_string(x) + "," + std::to_string(y);
         return false;
      }
      std::vector<uint32_t> px;
      if (!x_grab(display, 0, 0, 0, w, h, &px)) {
         *note = "the screen cannot be read";
         return false;
      }
      int common = -2;
      *note = "steps";
      for (const dummy_output &o : step.outputs) {
         const rendered_scene *s = scene_at(o.w, o.h);
         int k = s ? scene_step(*s, px, w, o.x, o.y) : -1;
         *note += " " + std::to_string(k);
         if (k < 0 || (common != -2 && k != common))
            return false;
         common = k;
      }
      const rendered_scene *first = scene_at(step.outputs[0].w, step.outputs[0].h);
      uint32_t zero = x_shown_colour((const unsigned char *)first->raw_palette.data() + 4 * (common & 255));
      for (int py = 0; py < h; py++)
         for (int px_x = 0; px_x < w; px_x++) {
            bool on_one = false;
            for (const dummy_output &o : step.outputs)
               on_one = on_one || (px_x >= o.x && px_x < o.x + o.w && py >= o.y && py < o.y + o.h);
            if (!on_one && px[(size_t)py * w + px_x] != zero) {
               *note += ", but not index 0 at " + std::to_string(px_x) + "," + std::to_string(py);
               return false;
            }
         }
      return true;
   }
};

xorg_dummy RandR::server;
std::string RandR::setup_log;

/* After each change the saver's window covers the new screen and each
 * monitor shows a scene of its own size; the server moving the pointer
 * with its monitor ends nothing, the user's input still does. */
TEST_F(RandR, TheWindowAndTheScenesFollowTheScreen)
{
   int w = 0, h = 0;
   ASSERT_NO_FATAL_FAILURE(lay_out(randr_steps[0], &w, &h));
   ASSERT_EQ(xdo({ "mousemove", "100", "100" }), 0);
   pid_t saver = start_saver();
   unsigned long win = x_wait_window(display, TITLE, DEADLINE_MS);
   ASSERT_NE(win, 0u) << "the saver's window never showed";

   for (const randr_step &step : randr_steps) {
      if (&step != &randr_steps[0]) {
         ASSERT_NO_FATAL_FAILURE(lay_out(step, &w, &h));
      }
      bool ended = false;
      bool shown = wait_for([&](std::string *note) {
                               if (process_ended(saver, "the saver", note))
                                  return ended = true;
                               return shows_step(win, step, w, h, note);
                            }, DEADLINE_MS, &seen);
      ASSERT_TRUE(shown && !ended) << step.what << ": " << seen;
   }

   ASSERT_EQ(xdo({ "mousemove", "300", "300" }), 0);
   EXPECT_EQ(wait_end(saver), 0) << "moving the pointer did not end the saver with 0";
}

}  // namespace
