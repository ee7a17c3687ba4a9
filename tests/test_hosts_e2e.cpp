/* Host mode end to end: a given window, the command line's bad cases, and
 * the real hosts (XScreenSaver's daemon, on one monitor and on two, and
 * xsecurelock) running the program as their saver.
 */
#include "tests/support/evidence.h"
#include "tests/support/idle.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The account the daemon and its saver run as when the tests run as root.
const char *const HOST_USER = "lumidaisy-host";

/* Live (not zombie) processes whose first argument is arg0. */
std::vector<pid_t> processes_of(const std::string &arg0)
{
   // Each numeric entry under /proc is one process; other entries give atoi 0 and are skipped.
   std::vector<pid_t> found;
   DIR *proc = opendir("/proc");
   if (!proc)
      return found;
   while (struct dirent *e = readdir(proc)) {
      pid_t pid = (pid_t)atoi(e->d_name);
      if (pid <= 0)
         continue;
      std::string dir = std::string("/proc/") + e->d_name;
      std::string cmd = read_file(dir + "/cmdline");
      // Arguments in cmdline are separated by NUL bytes, so matching arg0 together with its NUL
      // matches the whole first argument and not a longer name that merely starts with it; a
      // process that is gone reads empty and fails the match.
      if (cmd.compare(0, arg0.size() + 1, arg0 + std::string(1, '\0')) != 0)
         continue;
      std::string stat = read_file(dir + "/stat");
      // The state letter comes two characters after the last ')', which closes the command name
      // even if that name contains ')'; a Z there marks a zombie.
      size_t close = stat.rfind(')');
      if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z')
         found.push_back(pid);
   }
   closedir(proc);
   return found;
}

/* Whether process pid draws on display (":N", or ":N.S" for a screen of
 * it, as XScreenSaver names it to its savers), by its environment. */
bool on_display(pid_t pid, const std::string &display)
{
   // A leading NUL lets the first variable match the same NUL-prefixed mark as every other
   // variable.
   std::string env = std::string(1, '\0') + read_file("/proc/" + std::to_string(pid) + "/environ");
   std::string mark = std::string(1, '\0') + "DISPLAY=" + display;
   for (size_t at = env.find(mark); at != std::string::npos; at = env.find(mark, at + 1)) {
      // The value must end there or go on with a '.', so display ":1" matches ":1" and ":1.0" but
      // not ":10".
      char next = at + mark.size() < env.size() ? env[at + mark.size()] : '\0';
      if (next == '\0' || next == '.')
         return true;
   }
   return false;
}

/* Waits up to timeout_ms until none of pids is alive. */
bool all_gone(const std::vector<pid_t> &pids, int timeout_ms)
{
   // A pid whose stat is missing or not a zombie's?
   return wait_until([&] {
      for (pid_t pid : pids) {
         std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
         size_t close = stat.rfind(')');
         if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z')
            return false;
      }
      return true;
   }, timeout_ms);
}

/* Polls a grab of the display's root (sw x sh) until every block shows its
 * scene at a step other than other_than; the steps, or empty on timeout or
 * once alive (the program, or the host that runs it; 0 for none) has
 * ended. What was seen last goes to *seen when given.
 */
struct block {
   const rendered_scene *scene;
   // The block's top-left corner within the root grab.
   int x, y;
};

std::vector<int> wait_scenes(const std::string &display, int sw, int sh,
                             const std::vector<block> &blocks, int other_than, int timeout_ms,
                             pid_t alive = 0, std::string *seen = nullptr)
{
   std::vector<int> steps;
   bool ended = false;
   if (wait_for([&](std::string *note) {
          std::vector<uint32_t> px;
          // Steps are cleared on every poll, so a partial list from a failed poll is never
          // returned.
          steps.clear();
          if (process_ended(alive, "the program under test", note))
             return ended = true;
          if (!x_grab(display, 0, 0, 0, sw, sh, &px)) {
             *note = "the screen cannot be read";
             return false;
          }
          for (const block &b : blocks) {
             int k = scene_step(*b.scene, px, sw, b.x, b.y);
             // A block that shows no step, or shows other_than, fails the whole poll; passing -1
             // as other_than accepts any step.
             if (k < 0 || k == other_than) {
                *note = "block " + std::to_string(&b - blocks.data()) +
                        (k < 0 ? " shows no step of its scene" : " stays at step " + std::to_string(k));
                return false;
             }
             steps.push_back(k);
          }
          return true;
       }, timeout_ms, seen) && !ended)
      return steps;
   return {};
}

/* ---- A given window ---------------------------------------------------- */

class GivenWindow : public ::testing::TestWithParam<bool> {
protected:
   // Shared by every test of the suite: one server is started before the first test and stopped
   // after the last.
   static xvfb_server server;
   std::string tmp, data;
   Display *d = nullptr;

   static void SetUpTestSuite() { ASSERT_TRUE(xvfb_start(&server, 640, 480, 24)); }
   static void TearDownTestSuite() { xvfb_stop(&server); }
   void SetUp() override
   {
      tmp = make_temp_dir();
      // data is passed to the program as APPDATA, so each test starts without a settings file.
      data = tmp + "/data";
      mkdir(data.c_str(), 0755);
      d = XOpenDisplay(server.display.c_str());
      ASSERT_NE(d, nullptr);
   }
   void TearDown() override
   {
      // On failure, the screen and the program's output are kept under the test's full name.
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display,
                       { tmp + "/out.txt" });
      }
      if (d)
         XCloseDisplay(d);
      remove_tree(tmp);
   }

   // Renders the reference scene at w by h with the same APPDATA and the given extra arguments.
   void render(int w, int h, rendered_scene *s, const std::vector<std::string> &args = {})
   {
      std::string why;
      ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, w, h, tmp, { "APPDATA=" + data }, s, &why, args))
         << why;
   }

   /* What the last wait saw, for the failure message. */
   std::string seen;

   /* Polls the window until it shows scene s (at a step other than
    * other_than) while pid runs; the step or -1. */
   int wait_in_window(pid_t pid, Window win, const rendered_scene &s, int other_than = -1,
                      int deadline_ms = 60000)
   {
      int k = -1;
      bool ended = false;
      if (wait_for([&](std::string *note) {
             std::vector<uint32_t> px;
             // Reads only s.w by s.h of the window from its top-left corner, and matches that
             // against the scene.
             k = x_grab(server.display, win, 0, 0, s.w, s.h, &px) ? scene_step(s, px, s.w, 0, 0) : -1;
             if (k >= 0 && k != other_than)
                return true;
             if (process_ended(pid, "the program", note))
                return ended = true;
             *note = k < 0 ? "the window shows no step of the scene" : "the window stays at step " + std::to_string(k);
             return false;
          }, deadline_ms, &seen) && !ended)
         return k;
      return -1;
   }
};

// The definition the static member needs.
xvfb_server GivenWindow::server;

TEST_P(GivenWindow, DrawsFollowsItsSizeAndEndsWithIt)
{
   bool hex = GetParam();
   Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 320, 240, 0, 0, 0);
   XMapWindow(d, win);
   XSync(d, False);
   char id[32];
   // The parameter picks the id's form: hex with 0x, or plain decimal.
   snprintf(id, sizeof(id), hex ? "0x%lx" : "%lu", (unsigned long)win);

   // Two references: the scene at the window's first size and at the size it is resized to.
   rendered_scene small, large;
   render(320, 240, &small);
   render(400, 300, &large);

   std::string out = tmp + "/out.txt";
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "--window-id", id },
                             { "DISPLAY=" + server.display, "APPDATA=" + data }, out.c_str());
   int first = wait_in_window(pid, win, small);
   EXPECT_GE(first, 0) << "the scene never showed: " << seen << "\n" << read_file(out);
   // A second step different from the first shows that the palette moves on.
   EXPECT_GE(wait_in_window(pid, win, small, first), 0) << "the palette does not cycle: " << seen;

   XResizeWindow(d, win, 400, 300);
   XSync(d, False);
   // After the resize, the window must show the 400 by 300 scene, not the old one.
   EXPECT_GE(wait_in_window(pid, win, large), 0) << "the picture did not follow the new size: " << seen;

   XDestroyWindow(d, win);
   XSync(d, False);
   int code = -1;
   // The program must end on its own, with code 0, once its window is gone; if it does not, it is
   // killed so that it does not outlive the test.
   if (!wait_process(pid, 30000, &code)) {
      ADD_FAILURE() << "still running 30 s after its window was destroyed";
      kill_process(pid);
      return;
   }
   EXPECT_EQ(code, 0) << read_file(out);
}

INSTANTIATE_TEST_SUITE_P(HexAndDecimal, GivenWindow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "hex" : "decimal"; });

/* A window resized while its scene is being built (the program stopped in
 * the middle of it, the window resized and seen so by the server, the
 * program let go on): the host's window and one of the program's own
 * then show the scene at the new size, and the program idles: a small
 * share of the processor, and a few sleeps a step at most, but some. */
class ResizedWhileBuilt : public GivenWindow {};

TEST_P(ResizedWhileBuilt, NewSceneAndIdleAfterwards)
{
   const bool own = GetParam();
   /* a moire of many circles: long enough a build to resize the window in */
   const std::vector<std::string> slow = { "--style", "5", "--moire-steps", "2000000" };
   rendered_scene first, resized;
   // In the own-window case the first scene is expected at the screen's 640 by 480; in the host
   // case, at the 320 by 240 window.
   render(own ? 640 : 320, own ? 480 : 240, &first, slow);
   render(400, 300, &resized, slow);

   std::vector<std::string> argv = { LUMIDAISY_BIN };
   Window win = 0;
   char id[32];
   if (own) {
      argv.push_back("--window");
   }
   else {
      win = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 320, 240, 0, 0, 0);
      XMapWindow(d, win);
      XSync(d, False);
      snprintf(id, sizeof(id), "%lu", (unsigned long)win);
      argv.insert(argv.end(), { "--window-id", id });
   }
   argv.insert(argv.end(), slow.begin(), slow.end());
   std::string out = tmp + "/out.txt";
   pid_t pid = spawn_process(argv, { "DISPLAY=" + server.display, "APPDATA=" + data }, out.c_str());
   if (own)
      win = x_wait_window(server.display, "Lumidaisy Screen Saver", 60000);
   ASSERT_NE(win, 0u) << read_file(out);

   /* stopped once it has spent half a second building, before the scene shows */
   long ticks = 0, sleeps;
   bool ended = false;
   // ended stops the wait when the program exits first; otherwise the wait ends when the process
   // has used 50 ticks, which the message counts as half a second.
   ASSERT_TRUE(wait_until([&] { return (ended = !process_running(pid)) ||
                                       (process_times(pid, &ticks, &sleeps) && ticks >= 50); },
                          60000) && !ended) << "never used half a second of processor time\n" << read_file(out);
   ASSERT_EQ(kill(pid, SIGSTOP), 0);
   std::vector<uint32_t> px;
   ASSERT_TRUE(x_grab(server.display, win, 0, 0, first.w, first.h, &px));
   // A grab that matches no step shows that the scene was not yet finished when the program was
   // stopped.
   ASSERT_LT(scene_step(first, px, first.w, 0, 0), 0) << "the scene was finished before the resize";
   XResizeWindow(d, win, 400, 300);
   XSync(d, False);
   int w = 0, h = 0;
   unsigned long parent;
   // The geometry is read back from the server, so the program is let go only after the server
   // already has the new size.
   bool resized_now = x_window_geometry(server.display, win, &w, &h, &parent) && w == 400 && h == 300;
   // The program is continued before the check, so that a failed ASSERT does not leave it stopped.
   kill(pid, SIGCONT);
   ASSERT_TRUE(resized_now) << "the window is " << w << "x" << h;

   /* a slow scene on a busy machine */
   ASSERT_GE(wait_in_window(pid, win, resized, -1, 300000), 0)
      << "the scene at the new size never showed: " << seen << "\n" << read_file(out);
   idle_reading r;
   // The callback gives the current step of the resized scene, or -1 when none matches.
   ASSERT_TRUE(read_while_cycling(pid, [&](std::string *note) {
                                     std::vector<uint32_t> now;
                                     int k = x_grab(server.display, win, 0, 0, 400, 300, &now)
                                                ? scene_step(resized, now, 400, 0, 0) : -1;
                                     *note = "the window at step " + std::to_string(k);
                                     return k;
                                  }, 23, 60000, &r, &seen))
      << "never cycled on: " << seen << "\n" << read_file(out);
   printf("after the resize of %s window: %.1f%% of a core, %ld sleeps over %d steps\n",
          own ? "its own" : "the host's", 100 * r.cpu_share, r.sleeps, r.steps);
   // Rounded to the nearest whole percent: a share of 0.123 gives 12.3 + 0.5, which truncates to
   // 12.
   RecordProperty("cpu_percent_after", (int)(100 * r.cpu_share + 0.5));
   // Idle means under a quarter of a core, at least one sleep, and no more than 20 sleeps per
   // step.
   EXPECT_LT(r.cpu_share, 0.25) << "busy after the resize";
   EXPECT_GE(r.sleeps, 1) << "never waits";
   EXPECT_LE(r.sleeps, 20L * r.steps) << "wakes far more often than it steps";

   kill(pid, SIGTERM);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, 30000, &code));
   EXPECT_EQ(code, 0) << read_file(out);
   // The host case's window belongs to the test and is removed here.
   if (!own)
      XDestroyWindow(d, win);
}

INSTANTIATE_TEST_SUITE_P(Windows, ResizedWhileBuilt, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "own" : "host"; });

// Single-dash options a host may pass must still draw on the root window; -visual must be reported
// as ignored rather than refused.
TEST_F(GivenWindow, RootWithHostOptionsDrawsAndSaysVisualIsIgnored)
{
   rendered_scene s;
   render(640, 480, &s);
   std::string out = tmp + "/out.txt";
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "-root", "-visual", "TrueColor", "-fps", "-install" },
                             { "DISPLAY=" + server.display, "APPDATA=" + data, "XSCREENSAVER_WINDOW" },
                             out.c_str());
   std::vector<int> k = wait_scenes(server.display, 640, 480, { { &s, 0, 0 } }, -1, 60000, pid, &seen);
   EXPECT_EQ(k.size(), 1u) << "the root window never showed the scene: " << seen << "\n" << read_file(out);
   kill(pid, SIGTERM);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, 30000, &code));
   EXPECT_EQ(code, 0);
   EXPECT_NE(read_file(out).find("-visual is ignored"), std::string::npos) << read_file(out);
}

TEST_F(GivenWindow, SettingsFlagsOverrideTheFileForOneRun)
{
   // A settings file under APPDATA that asks for style 6.
   std::string folder = data + "/Quillomar Software";
   mkdir(folder.c_str(), 0755);
   write_file(folder + "/Lumidaisy.ini", "[settings]\nstyle = 6\n");
   rendered_scene s;
   std::string why;
   // The reference is rendered with the same flags as the run, so the scene only matches if the
   // flags win over the file.
   ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, 640, 480, tmp, { "APPDATA=" + data }, &s, &why,
                            { "--style", "1", "--total-colors", "5", "--color", "2:63,0,0" })) << why;
   // Both forms of passing a value are used: --style=1 with '=', and the others as separate
   // arguments.
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "--root", "--style=1", "--total-colors", "5",
                               "-color", "2:63,0,0" },
                             { "DISPLAY=" + server.display, "APPDATA=" + data, "XSCREENSAVER_WINDOW" });
   std::vector<int> k = wait_scenes(server.display, 640, 480, { { &s, 0, 0 } }, -1, 60000, pid, &seen);
   EXPECT_EQ(k.size(), 1u) << "the overridden scene never showed: " << seen;
   kill(pid, SIGTERM);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, 30000, &code));
   EXPECT_EQ(code, 0);
   // The run must leave the settings file byte for byte as it was written.
   EXPECT_EQ(read_file(folder + "/Lumidaisy.ini"), "[settings]\nstyle = 6\n");
}

/* ---- Other visuals ----------------------------------------------------- */

/* The root window's pixels as they are (raw) and as the colours they show
 * (0xRRGGBB, through the colormap), read in one go. */
bool grab_shown(const std::string &display, int w, int h, std::vector<unsigned long> *raw,
                std::vector<uint32_t> *shown)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   // Always reads the root window, and resolves its pixels through the screen's default colormap.
   XImage *img = XGetImage(d, DefaultRootWindow(d), 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
   if (!img) {
      XCloseDisplay(d);
      return false;
   }
   // raw keeps every pixel in order, so two grabs can be compared for new pixel values and not
   // only new colours.
   raw->resize((size_t)w * h);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         (*raw)[(size_t)y * w + x] = XGetPixel(img, x, y);
   XDestroyImage(img);
   std::vector<unsigned long> distinct(*raw);
   std::sort(distinct.begin(), distinct.end());
   distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
   std::vector<XColor> colours(distinct.size());
   for (size_t i = 0; i < distinct.size(); i++)
      colours[i].pixel = distinct[i];
   XQueryColors(d, DefaultColormap(d, DefaultScreen(d)), colours.data(), (int)colours.size());
   shown->resize(raw->size());
   for (size_t i = 0; i < raw->size(); i++) {
      size_t at = std::lower_bound(distinct.begin(), distinct.end(), (*raw)[i]) - distinct.begin();
      (*shown)[i] = (uint32_t)(colours[at].red >> 8) << 16 | (uint32_t)(colours[at].green >> 8) << 8 |
                    (colours[at].blue >> 8);
   }
   XCloseDisplay(d);
   return true;
}

/* Pixels of one palette index all show one colour, and the picture shows
 * at least min_colours colours. */
bool shows_scene(const rendered_scene &s, const std::vector<uint32_t> &shown, size_t min_colours)
{
   std::vector<int64_t> of_index(256, -1);
   std::vector<uint32_t> seen;
   // Fails as soon as one palette index shows two colours.
   for (size_t i = 0; i < shown.size(); i++) {
      int64_t &c = of_index[s.index[i]];
      if (c < 0)
         c = shown[i];
      else if (c != shown[i])
         return false;
   }
   // The colours counted are those of the palette indexes in use; each index has exactly one
   // colour by now.
   for (int64_t c : of_index)
      if (c >= 0)
         seen.push_back((uint32_t)c);
   std::sort(seen.begin(), seen.end());
   return (size_t)(std::unique(seen.begin(), seen.end()) - seen.begin()) >= min_colours;
}

class OtherVisual : public ::testing::TestWithParam<int> {};

TEST_P(OtherVisual, AnimatesInTheWindowsOwnVisual)
{
   int depth = GetParam();
   xvfb_server server{};
   ASSERT_TRUE(xvfb_start(&server, 320, 240, depth));
   std::string tmp = make_temp_dir(), why;
   rendered_scene s;
   ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, 320, 240, tmp, { "APPDATA=" + tmp }, &s, &why)) << why;
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "--root" },
                             { "DISPLAY=" + server.display, "APPDATA=" + tmp, "XSCREENSAVER_WINDOW" },
                             (tmp + "/out.txt").c_str());

   std::vector<unsigned long> raw, raw_later;
   std::vector<uint32_t> shown, later;
   bool first = false, moved = false;
   std::string seen;
   first = wait_for([&](std::string *note) {
      // At least 64 distinct colours are required for the screen to count as showing the scene.
      if (grab_shown(server.display, 320, 240, &raw, &shown) && shows_scene(s, shown, 64))
         return true;
      *note = "no scene on the screen";
      return process_ended(pid, "the program", note);
   }, 60000, &seen) && process_running(pid);
   EXPECT_TRUE(first) << "no scene at depth " << depth << ": " << seen << "\n" << read_file(tmp + "/out.txt");
   moved = first && wait_for([&](std::string *note) {
      if (grab_shown(server.display, 320, 240, &raw_later, &later) && shows_scene(s, later, 64) &&
          later != shown)
         return true;
      *note = "the colours stay";
      return process_ended(pid, "the program", note);
   }, 30000, &seen) && process_running(pid);
   EXPECT_TRUE(moved) << "the colours do not cycle at depth " << depth << ": " << seen;
   // At depth 8 the pixel values must stay the same while the colours change, which shows that
   // only the cells' contents change.
   if (depth == 8) {
      EXPECT_TRUE(raw_later == raw) << "a colormap window gets its cells changed, never new pixels";
   }

   kill(pid, SIGTERM);
   int code = -1;
   EXPECT_TRUE(wait_process(pid, 30000, &code));
   EXPECT_EQ(code, 0);
   xvfb_stop(&server);
   remove_tree(tmp);
}

INSTANTIATE_TEST_SUITE_P(Depths, OtherVisual, ::testing::Values(16, 8),
                         [](const ::testing::TestParamInfo<int> &i) { return std::to_string(i.param) + "bit"; });

struct bad_case {
   const char *name;
   std::vector<std::string> args;
   // A NULL value leaves the variable unset for the run.
   const char *xscreensaver_window;   /* NULL: unset */
   int code;
   const char *named;                 /* what the one line must name */
   // Counts newlines in the output; a case that passes -visual expects a second line for its note.
   int lines = 1;                     /* lines on stderr (-visual adds its note) */
};

std::vector<std::string> many_fps_then_bogus(void)
{
   // Sixty-one -fps options, then -visual with a value, then the unknown --bogus, which must still
   // be the argument named.
   std::vector<std::string> args(61, "-fps");
   args.insert(args.end(), { "-visual", "x", "--bogus" });
   return args;
}

// Exit code 2 is for arguments that cannot be parsed; code 1 is for a run that parses but cannot
// go on, such as a window that does not exist.
const bad_case bad_cases[] = {
   { "IdNotANumber", { "--window-id", "zz" }, nullptr, 2, "zz" },
   { "IdZero", { "--window-id", "0" }, nullptr, 2, "'0'" },
   { "IdHexWithoutDigits", { "-window-id", "0x" }, nullptr, 2, "0x" },
   { "IdMissing", { "--window-id" }, nullptr, 2, "--window-id" },
   { "IdTooLarge", { "--window-id", "0x100000000" }, nullptr, 2, "0x100000000" },
   { "NoSuchWindow", { "--window-id", "0x3fffffe" }, nullptr, 1, "0x3fffffe" },
   { "BadEnvironmentId", { "--root" }, "12ab", 2, "12ab" },
   { "UnknownOption", { "--root", "--colour", "1" }, nullptr, 2, "--colour" },
   { "StyleNotANumber", { "--root", "--style", "seven" }, nullptr, 2, "seven" },
   { "ColorSlotOutOfRange", { "--root", "-color", "8:1,2,3" }, nullptr, 2, "8:1,2,3" },
   { "ValueOnAPlainOption", { "--root=1" }, nullptr, 2, "--root" },
   /* the whole of a long command line, the last argument not cut */
   { "LongLineKeepsTheLastArgument", { "-visual", std::string(994, 'V'), "--window-id", "0x2000019" },
     nullptr, 1, "window 0x2000019\n", 2 },
   { "LongValueKeptWhole", { "--direction", std::string(2000, '0') + "1", "--window-id", "0x3fffffe" },
     nullptr, 1, "window 0x3fffffe\n" },
   { "NothingSwallowedPastManyArguments", many_fps_then_bogus(), nullptr, 2, "'--bogus'" },
   { "BlankInsideAnArgumentStays", { "--window-id", " 5" }, nullptr, 2, "' 5'" },
   { "StrayWordBeforeRoot", { "extra", "--root" }, nullptr, 2, "'extra'" },
   { "DashBeforeRoot", { "-", "--root" }, nullptr, 2, "'-'" },
};

class BadArgument : public ::testing::TestWithParam<bad_case> {
protected:
   // One server is shared by every case; each case checks that nothing was drawn on it.
   static xvfb_server server;
   static void SetUpTestSuite() { ASSERT_TRUE(xvfb_start(&server, 320, 240, 24)); }
   static void TearDownTestSuite() { xvfb_stop(&server); }
};

xvfb_server BadArgument::server;

TEST_P(BadArgument, OneLineAndTheDocumentedCode)
{
   const bad_case &c = GetParam();
   std::vector<std::string> argv = { LUMIDAISY_BIN };
   argv.insert(argv.end(), c.args.begin(), c.args.end());
   std::vector<std::string> env = { "DISPLAY=" + server.display };
   // The bare name stands for the variable being unset.
   env.push_back(c.xscreensaver_window ? std::string("XSCREENSAVER_WINDOW=") + c.xscreensaver_window
                                       : std::string("XSCREENSAVER_WINDOW"));
   std::string out;
   EXPECT_EQ(run_process(argv, env, 30000, &out), c.code) << out;
   EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.lines) << out;
   EXPECT_NE(out.find(c.named), std::string::npos) << out;
   std::vector<uint32_t> px;
   ASSERT_TRUE(x_grab(server.display, 0, 0, 0, 320, 240, &px));
   // A screen where every pixel equals the first one shows that nothing was drawn.
   for (uint32_t p : px)
      ASSERT_EQ(p, px[0]) << "something was drawn";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArgument, ::testing::ValuesIn(bad_cases),
                         [](const ::testing::TestParamInfo<bad_case> &i) { return std::string(i.param.name); });

/* ---- XScreenSaver's daemon --------------------------------------------- */

/* The daemon refuses to run savers as root: a test running as root runs it
 * as an unprivileged user made for the purpose. The checkout may sit in a
 * folder that user cannot enter (a root user's home is 0700), so each test
 * copies the saver into a folder of its own that is open to others, and
 * checks that the user can run that copy before it relies on it. Where such
 * a user cannot run programs at all, the daemon runs in a user namespace of
 * its own instead, where it sees itself as an unprivileged user while the
 * files stay readable.
 */
enum { AS_SELF, AS_HOST_USER, AS_NAMESPACE_USER };

std::vector<std::string> as_user(int way, const std::vector<std::string> &argv)
{
   std::vector<std::string> full;
   // setpriv sets the real and effective user and group to the host user and drops the
   // supplementary groups.
   if (way == AS_HOST_USER)
      full = { "setpriv", "--reuid=" + std::string(HOST_USER), "--regid=" + std::string(HOST_USER),
               "--clear-groups" };
   else if (way == AS_NAMESPACE_USER)
      full = { "unshare", "--user" };
   full.insert(full.end(), argv.begin(), argv.end());
   return full;
}

/* choose_host_user:
 *  The way to run the daemon, proven by running saver (with env) that way:
 *  a bad option must give its documented exit code 2, which only the
 *  program itself, loaded and started, can answer. -1 with *why when
 *  neither way works.
 */
int choose_host_user(const std::string &saver, const std::vector<std::string> &env, std::string *why)
{
   std::string out;
   // Only root needs another user; anyone else runs the daemon as themselves, untested.
   if (getuid() != 0)
      return AS_SELF;
   // The user is looked up, created if the lookup fails, and looked up again, so that an existing
   // account is accepted even when useradd fails.
   if (run_process({ "id", HOST_USER }, {}, 10000, &out) != 0 &&
       run_process({ "useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", HOST_USER },
                   {}, 30000, &out) != 0 &&
       run_process({ "id", HOST_USER }, {}, 10000, &out) != 0) {
      *why = "cannot make the user " + std::string(HOST_USER) + ": " + out;
      return -1;
   }
   for (int way : { AS_HOST_USER, AS_NAMESPACE_USER }) {
      // --window-id zz must give exit code 2, which only a saver that has been loaded and has
      // parsed its arguments returns.
      int code = run_process(as_user(way, { saver, "--window-id", "zz" }), env, 30000, &out);
      if (code == 2)
         return way;
      *why += (way == AS_HOST_USER ? std::string(HOST_USER) : std::string("a user namespace")) +
              " cannot run " + saver + " (exit " + std::to_string(code) + "): " + out + "\n";
   }
   return -1;
}

class XScreenSaver : public ::testing::Test {
protected:
   // outer is the Xvfb server; inner, when started, is an Xephyr server displayed on outer.
   xvfb_server outer{}, inner{};
   std::string tmp, home, data, display, saver;
   pid_t daemon = 0;
   int way = AS_SELF;
   std::string lsan_options;   /* with the suppressions copied where the user can read them */

   void SetUp() override
   {
      tmp = make_temp_dir();
      ASSERT_FALSE(tmp.empty());
      // The temp dir must be open to others so that the host user can reach the saver copy and the
      // home below.
      chmod(tmp.c_str(), 0755);
      home = tmp + "/home";
      data = tmp + "/data";
      mkdir(home.c_str(), 0755);
      mkdir(data.c_str(), 0755);
      std::string bin = tmp + "/bin", out;
      mkdir(bin.c_str(), 0755);
      saver = bin + "/lumidaisy";
      ASSERT_EQ(run_process({ "cp", LUMIDAISY_BIN, saver }, {}, 30000, &out), 0) << out;
      chmod(saver.c_str(), 0755);
      const char *lsan = getenv("LSAN_OPTIONS");
      lsan_options = lsan ? lsan : "";
      // The suppressions file is copied next to the saver and the option is pointed at the copy.
      // For "suppressions=/a/b.supp:x=1", from is just past the '=', to is at the ':', and file is
      // "/a/b.supp".
      size_t at = lsan_options.find("suppressions=");
      if (at != std::string::npos) {
         size_t from = at + strlen("suppressions="), to = lsan_options.find(':', from);
         std::string file = lsan_options.substr(from, to == std::string::npos ? to : to - from);
         write_file(bin + "/lsan.supp", read_file(file));
         chmod((bin + "/lsan.supp").c_str(), 0644);
         lsan_options.replace(from, file.size(), bin + "/lsan.supp");
      }
      std::string why;
      way = choose_host_user(saver, user_env(), &why);
      ASSERT_GE(way, 0) << why;
      // The daemon runs only the first program of its list, the saver copy with --root, and does
      // not lock, fade or blank the screen.
      write_file(home + "/.xscreensaver",
                 "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\n"
                 "splash: False\ndpmsEnabled: False\ntimeout: 0:30:00\n"
                 "programs: \"Lumidaisy\" " + saver + " --root \\n\n");
      if (way == AS_HOST_USER) {
         ASSERT_EQ(run_process({ "chown", "-R", HOST_USER, home }, {}, 10000, &out), 0) << out;
      }
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         // Prints the last 30 lines of the daemon's output.
         printf("the daemon's output (the last lines):\n%s\n", tail_lines(read_file(tmp + "/daemon.txt"), 30).c_str());
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), display, { tmp + "/daemon.txt" });
      }
      if (daemon > 0) {
         // The daemon is given 10 seconds to end on SIGTERM before it is killed.
         kill(daemon, SIGTERM);
         int code;
         if (!wait_process(daemon, 10000, &code))
            kill_process(daemon);
      }
      // Any saver still on this display is killed, whether it was started by the copy's path or by
      // the bare name the package test uses.
      for (const std::string &arg0 : { saver, std::string("lumidaisy") })
         for (pid_t pid : processes_of(arg0))
            if (on_display(pid, display))
               kill_process(pid);
      // inner is stopped first, as its Xephyr window lives on outer.
      xvfb_stop(&inner);
      xvfb_stop(&outer);
      remove_tree(tmp);
   }

   // The caller ends it with ':', so it can be put straight in front of PATH.
   std::string path_prefix;   /* folders searched for the saver before PATH */

   std::vector<std::string> user_env()
   {
      std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
      // APPDATA and XSCREENSAVER_WINDOW are given without values, so neither reaches the daemon or
      // its savers.
      std::vector<std::string> env = { "HOME=" + home, "DISPLAY=" + display, "APPDATA",
                                       "XSCREENSAVER_WINDOW", "PATH=" + path_prefix + path,
                                       "XAUTHORITY=" + home + "/.Xauthority" };
      if (!lsan_options.empty())
         env.push_back("LSAN_OPTIONS=" + lsan_options);
      return env;
   }

   void start_daemon()
   {
      /* the display's cookie, where the daemon's user can read it */
      std::string cookies = home + "/.Xauthority", out;
      // A copy of the display's cookie is placed in the home that XAUTHORITY names.
      write_file(cookies, read_file(x_auth_file()));
      // Readable by others for the namespace user; owner-only otherwise, with the owner changed
      // below for the host user.
      chmod(cookies.c_str(), way == AS_NAMESPACE_USER ? 0644 : 0600);
      if (way == AS_HOST_USER) {
         ASSERT_EQ(run_process({ "chown", HOST_USER, cookies }, {}, 10000, &out), 0) << out;
      }
      daemon = spawn_process(as_user(way, { "xscreensaver", "-no-splash" }), user_env(),
                             (tmp + "/daemon.txt").c_str());
      ASSERT_GT(daemon, 0);
   }

   /* xscreensaver-command, retried until the daemon answers. */
   void command(const char *what)
   {
      std::string out;
      // Each attempt may take up to 30 seconds; the command is retried for up to 60 seconds until
      // it exits with 0.
      if (!wait_until([&] {
             return run_process(as_user(way, { "xscreensaver-command", what }), user_env(), 30000, &out) == 0;
          }, 60000))
         FAIL() << "xscreensaver-command " << what << ": " << out;
   }

   void render(int w, int h, rendered_scene *s, const std::vector<std::string> &args = {})
   {
      std::string why;
      ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, w, h, tmp, { "APPDATA=" + data }, s, &why, args))
         << why;
   }

   /* Our savers of this display, once there are count of them. */
   std::vector<pid_t> our_savers(size_t count)
   {
      // Whatever savers were found is returned even when fewer than count turned up before the
      // wait ran out.
      std::vector<pid_t> mine;
      wait_until([&] {
         mine.clear();
         for (pid_t pid : processes_of(saver))
            if (on_display(pid, display))
               mine.push_back(pid);
         return mine.size() >= count;
      }, 60000);
      return mine;
   }
};

TEST_F(XScreenSaver, ActivateShowsTheSceneAndDeactivateEndsIt)
{
   ASSERT_TRUE(xvfb_start(&outer, 1024, 768, 24));
   display = outer.display;
   rendered_scene s;
   render(1024, 768, &s);
   start_daemon();
   command("-activate");

   std::string seen;
   std::vector<int> first = wait_scenes(display, 1024, 768, { { &s, 0, 0 } }, -1, 60000, daemon, &seen);
   ASSERT_EQ(first.size(), 1u) << "the scene never filled the screen: " << seen;
   // A second match at a step other than the first shows that the palette cycles.
   EXPECT_EQ(wait_scenes(display, 1024, 768, { { &s, 0, 0 } }, first[0], 60000, daemon, &seen).size(), 1u)
      << "the palette does not cycle: " << seen;

   std::vector<pid_t> savers = our_savers(1);
   ASSERT_EQ(savers.size(), 1u);
   command("-deactivate");
   // The saver that was running must end after -deactivate.
   EXPECT_TRUE(all_gone(savers, 30000)) << "the saver outlived the deactivation";
}

TEST_F(XScreenSaver, TwoMonitorsCycleInStep)
{
   ASSERT_TRUE(xvfb_start(&outer, 1900, 800, 24));
   // Two Xinerama screens side by side: 800 by 600 at the left, and 1024 by 768 starting at x 800.
   ASSERT_TRUE(xephyr_start(&inner, outer.display,
                            { "+xinerama", "-screen", "800x600+0+0", "-screen", "1024x768+800+0" }));
   display = inner.display;
   rendered_scene left, right;
   render(800, 600, &left);
   render(1024, 768, &right);
   start_daemon();
   command("-activate");

   std::vector<pid_t> savers = our_savers(2);
   EXPECT_EQ(savers.size(), 2u) << "one saver per monitor";
   /* one grab of both monitors: the same moment on each. A saver kept
    * from the CPU for a moment shows an older step, so the phases count
    * once three grabs at different steps have found them together. */
   std::vector<int> steps;
   std::string phases, seen;
   int together = 0, last = -1;
   bool in_step = wait_until([&] {
      // One grab 1824 wide (800 plus 1024) and 768 high covers both monitors; other_than is the
      // last step seen, so each grab is taken at a new step.
      steps = wait_scenes(display, 1824, 768, { { &left, 0, 0 }, { &right, 800, 0 } }, last, 60000,
                          daemon, &seen);
      // Returning true on a failed grab ends the wait; the ASSERT below then reports it.
      if (steps.size() != 2u)
         return true;
      last = steps[0];
      // The distance between the two steps is measured both ways round the 256 steps: 255 and 0
      // give 255 one way and 1 the other, which counts as together.
      int apart = (steps[0] - steps[1] + 256) % 256;
      phases += " " + std::to_string(steps[0]) + "/" + std::to_string(steps[1]);
      // A grab where the steps are apart resets the count, so only three grabs in a row count.
      together = std::min(apart, 256 - apart) <= 1 ? together + 1 : 0;
      return together >= 3;
   }, 60000);
   ASSERT_EQ(steps.size(), 2u) << "each monitor shows a scene of its own size: " << seen;
   EXPECT_TRUE(in_step) << "phases seen:" << phases;

   command("-deactivate");
   EXPECT_TRUE(all_gone(savers, 30000));
}

/* The Debian package: what it holds, the flags its settings XML passes,
 * and XScreenSaver finding the program by name in the package's folder.
 */
TEST_F(XScreenSaver, FindsTheProgramOfTheDebianPackage)
{
   std::string out, pkg = tmp + "/pkg", root = tmp + "/root";
   // Builds the Debian package from the build tree; packaging is given up to 15 minutes.
   ASSERT_EQ(run_process({ "cpack", "-G", "DEB", "-B", pkg, "--config",
                           std::string(LUMIDAISY_BINARY_DIR) + "/CPackConfig.cmake" },
                         {}, 900000, &out), 0) << out;
   std::string deb;
   DIR *dir = opendir(pkg.c_str());
   ASSERT_NE(dir, nullptr);
   // The package file is the entry in pkg whose name starts with lumidaisy_.
   while (struct dirent *e = readdir(dir))
      if (std::string(e->d_name).rfind("lumidaisy_", 0) == 0)
         deb = pkg + "/" + e->d_name;
   closedir(dir);
   ASSERT_FALSE(deb.empty()) << out;

   ASSERT_EQ(run_process({ "dpkg-deb", "-f", deb, "Depends" }, {}, 30000, &out), 0);
   EXPECT_NE(out.find("liballegro4"), std::string::npos) << out;
   ASSERT_EQ(run_process({ "dpkg-deb", "-x", deb, root }, {}, 60000, &out), 0) << out;
   chmod(root.c_str(), 0755);
   // The path the saver is expected to be run from by the daemon.
   std::string hack = root + "/usr/libexec/xscreensaver/lumidaisy";
   for (const std::string &f : { root + "/usr/bin/lumidaisy", hack,
                                 root + "/usr/share/applications/screensavers/lumidaisy.desktop",
                                 root + "/usr/share/man/man6/lumidaisy.6.gz" })
      EXPECT_TRUE(path_exists(f)) << f;

   /* Every flag the settings XML can pass is one the program takes. */
   std::string xml = read_file(root + "/usr/share/xscreensaver/config/lumidaisy.xml");
   EXPECT_NE(xml.find("<command arg=\"--root\"/>"), std::string::npos);
   // The run must end with exit code 1, on the window that does not exist, which it can only reach
   // once every flag has been accepted.
   std::vector<std::string> argv = { hack, "--window-id", "0x3fffffe" };
   // Each arg="..." or arg-set="..." value is taken; a '%' is replaced by 7, and a value with a
   // blank is split into the flag and its argument.
   for (size_t at = 0; (at = xml.find("arg", at)) != std::string::npos; at++) {
      size_t q = xml.find('"', at);
      if (xml.compare(at, 9, "arg-set=\"") != 0 && xml.compare(at, 5, "arg=\"") != 0)
         continue;
      std::string flag = xml.substr(q + 1, xml.find('"', q + 1) - q - 1);
      size_t percent = flag.find('%');
      if (percent != std::string::npos)
         flag.replace(percent, 1, "7");
      size_t blank = flag.find(' ');
      argv.push_back(flag.substr(0, blank));
      if (blank != std::string::npos)
         argv.push_back(flag.substr(blank + 1));
   }
   for (const char *name : { "Circles", "Rectangles", "Squares", "Tubes", "Hallway", "Moire Pattern",
                             "Outward Streaks", "Random Noise" })
      EXPECT_NE(xml.find(name), std::string::npos) << name;
   // Requires the XML to have passed more than 20 arguments in all, counting the three base ones.
   ASSERT_GT(argv.size(), 20u);
   ASSERT_TRUE(xvfb_start(&outer, 320, 240, 24));
   display = outer.display;
   EXPECT_EQ(run_process(argv, { "DISPLAY=" + display }, 30000, &out), 1)
      << "a flag of the XML was refused: " << out;

   /* The daemon runs "lumidaisy" by name from the package's saver folder. */
   write_file(home + "/.xscreensaver",
              "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\n"
              "splash: False\ndpmsEnabled: False\ntimeout: 0:30:00\n"
              "programs: \"Lumidaisy\" lumidaisy --root \\n\n");
   if (way == AS_HOST_USER) {
      ASSERT_EQ(run_process({ "chown", "-R", HOST_USER, home }, {}, 10000, &out), 0) << out;
   }
   // The package's saver folder is searched before the rest of PATH.
   path_prefix = root + "/usr/libexec/xscreensaver:";
   start_daemon();
   command("-activate");
   std::vector<pid_t> found;
   wait_until([&] {
      found = processes_of("lumidaisy");
      return !found.empty();
   }, 60000);
   ASSERT_EQ(found.size(), 1u) << read_file(tmp + "/daemon.txt");
   char exe[4096] = "";
   ssize_t n = readlink(("/proc/" + std::to_string(found[0]) + "/exe").c_str(), exe, sizeof(exe) - 1);
   // A failed readlink returns -1 and leaves exe empty.
   exe[n > 0 ? n : 0] = '\0';
   // The process found must be running the package's program itself.
   EXPECT_EQ(std::string(exe), hack);
   command("-deactivate");
   EXPECT_TRUE(all_gone(found, 30000));
}

/* ---- xsecurelock ------------------------------------------------------- */

struct locker_case {
   const char *name;
   // When true, xsecurelock's saver_xscreensaver starts the saver through a symlink in hacks;
   // otherwise xsecurelock runs the program directly.
   bool through_xscreensaver_module;   /* saver_xscreensaver, else our program itself */
};

class Xsecurelock : public ::testing::TestWithParam<locker_case> {
protected:
   xvfb_server server{};
   std::string tmp;
   pid_t locker = 0;

   void SetUp() override
   {
      tmp = make_temp_dir();
      ASSERT_TRUE(xvfb_start(&server, 1024, 768, 24));
   }
   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display,
                       { tmp + "/locker.txt" });
      }
      // The locker is killed if a test left it running.
      if (locker > 0)
         kill_process(locker);
      // Savers are looked for under both names a saver may carry: the program's own path and the
      // symlink.
      for (const std::string &arg0 : { std::string(LUMIDAISY_BIN), tmp + "/hacks/lumidaisy" })
         for (pid_t pid : processes_of(arg0))
            if (on_display(pid, server.display))
               kill_process(pid);
      xvfb_stop(&server);
      remove_tree(tmp);
   }
};

TEST_P(Xsecurelock, ShowsTheSceneAndEndsWithTheLocker)
{
   const locker_case &c = GetParam();
   std::string data = tmp + "/data", hacks = tmp + "/hacks";
   mkdir(data.c_str(), 0755);
   mkdir(hacks.c_str(), 0755);
   ASSERT_EQ(symlink(LUMIDAISY_BIN, (hacks + "/lumidaisy").c_str()), 0);
   rendered_scene s;
   std::string why;
   ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, 1024, 768, tmp, { "APPDATA=" + data }, &s, &why)) << why;

   std::vector<std::string> env = { "DISPLAY=" + server.display, "HOME=" + tmp, "APPDATA=" + data,
                                    "XSECURELOCK_NO_COMPOSITE=1", "XSCREENSAVER_WINDOW" };
   std::string arg0 = LUMIDAISY_BIN;
   if (c.through_xscreensaver_module) {
      env.push_back("XSECURELOCK_SAVER=saver_xscreensaver");
      env.push_back("XSECURELOCK_XSCREENSAVER_PATH=" + hacks);
      // Under the module, the saver's first argument is the symlink's path.
      arg0 = hacks + "/lumidaisy";
   }
   else {
      env.push_back("XSECURELOCK_SAVER=" + std::string(LUMIDAISY_BIN));
   }
   locker = spawn_process({ "xsecurelock" }, env, (tmp + "/locker.txt").c_str());

   // The locker is the process that must stay alive while the scene is waited for.
   std::vector<int> k = wait_scenes(server.display, 1024, 768, { { &s, 0, 0 } }, -1, 60000, locker, &why);
   ASSERT_EQ(k.size(), 1u) << "the scene never showed: " << why << "\n" << read_file(tmp + "/locker.txt");
   std::vector<pid_t> savers;
   for (pid_t pid : processes_of(arg0))
      if (on_display(pid, server.display))
         savers.push_back(pid);
   // Exactly one saver must run on the display.
   ASSERT_EQ(savers.size(), 1u);

   /* Without a password it ends only by being killed; its windows go. */
   kill_process(locker);
   // Clearing locker stops TearDown from killing it again.
   locker = 0;
   EXPECT_TRUE(all_gone(savers, 30000)) << "the saver outlived the locker";
}

const locker_case locker_cases[] = {
   { "XScreenSaverModule", true },
   { "ProgramAsSaver", false },
};

INSTANTIATE_TEST_SUITE_P(Ways, Xsecurelock, ::testing::ValuesIn(locker_cases),
                         [](const ::testing::TestParamInfo<locker_case> &i) { return std::string(i.param.name); });

}  // namespace
