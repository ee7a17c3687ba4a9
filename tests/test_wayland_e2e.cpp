/* The full-screen saver on a Wayland compositor: the real program on a
 * private headless sway with two outputs, driven with real input (wtype,
 * a virtual pointer), its outputs read back with grim and compared with
 * the render tool's pictures.
 */
#include "tests/support/bmp8.h"
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/sway.h"
#include "tests/support/sway_fixture.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <map>

#define DEADLINE_MS 60000

/* reading_stdin: whether process pid sleeps reading its standard input. */
static bool reading_stdin(pid_t pid)
{
   std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
   return !call.empty() && isdigit((unsigned char)call[0]) && atol(call.c_str()) == SYS_read &&
          call.compare(call.find(' ') + 1, 4, "0x0 ") == 0;
}

/* process_stopped: whether process pid is stopped (SIGSTOP) right now. */
static bool process_stopped(pid_t pid)
{
   std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
   size_t close = stat.rfind(')');
   return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

class WaylandSaver : public SwayTwoOutputs {
protected:
   int cue_fd = -1;   /* the pipe a cued wtype reads, while it waits */
   pid_t cued = 0;    /* that wtype */

   void TearDown() override
   {
      if (cue_fd >= 0)
         close(cue_fd);
      cue_fd = -1;
      SwayTwoOutputs::TearDown();
   }

   /* env: the savers' environment; they tell on stderr what their seat
    * does (a keyboard coming, its focus, what ended the run). */
   std::vector<std::string> env(const std::vector<std::string> &extra = {})
   {
      std::vector<std::string> e = sway_env(sway);
      e.push_back("APPDATA=" + appdata);
      e.push_back("LUMIDAISY_DEBUG=1");
      e.insert(e.end(), extra.begin(), extra.end());
      return e;
   }

   /* wait_log: waits until the saver's log holds text; false at the
    * deadline or once pid has ended without it. */
   bool wait_log(pid_t pid, const std::string &text)
   {
      std::string seen;
      bool ok = wait_for([&](std::string *s) {
         if (read_file(tmp + "/saver.log").find(text) != std::string::npos)
            return true;
         *s = "no \"" + text + "\" yet";
         return process_ended(pid, "the program", s) &&
                read_file(tmp + "/saver.log").find(text) != std::string::npos;
      }, DEADLINE_MS, &seen);
      EXPECT_TRUE(ok) << seen << "\n" << read_file(tmp + "/saver.log");
      return ok;
   }

   /* pause: stops pid (SIGSTOP) or lets it go on, and waits until it has. */
   bool pause(pid_t pid, bool paused)
   {
      kill(pid, paused ? SIGSTOP : SIGCONT);
      bool ok = wait_until([&] { return process_stopped(pid) == paused; }, DEADLINE_MS);
      EXPECT_TRUE(ok) << "the saver did not " << (paused ? "stop" : "go on");
      return ok;
   }

   /* cued_wtype: wtype with args, one of them "-", where it reads its
    * standard input: a pipe that the test holds until cue_wtype. Returns
    * once it waits there, all before "-" done and answered by sway (its
    * virtual keyboard on the seat, keys pressed before "-" down); 0 when
    * it never got there. */
   pid_t cued_wtype(const std::vector<std::string> &args)
   {
      std::string pipe = tmp + "/cue";
      unlink(pipe.c_str());
      if (mkfifo(pipe.c_str(), 0600) != 0)
         return 0;
      cue_fd = open(pipe.c_str(), O_RDWR | O_CLOEXEC);   /* a writer: the reader's open goes on */
      std::vector<std::string> argv = { "sh", "-c", "exec wtype \"$@\" <\"$0\"", pipe };
      argv.insert(argv.end(), args.begin(), args.end());
      pid_t pid = spawn_process(argv, sway_env(sway), (tmp + "/wtype.log").c_str());
      started.push_back(pid);
      bool waits = wait_until([&] { return reading_stdin(pid) || !process_running(pid); }, DEADLINE_MS) &&
                   process_running(pid);
      EXPECT_TRUE(waits) << "wtype never waited for its cue: " << read_file(tmp + "/wtype.log");
      cued = pid;
      return waits ? pid : 0;
   }

   /* cue_wtype: lets the cued wtype go on, and waits until it has ended
    * and sway has no virtual keyboard left. */
   void cue_wtype()
   {
      int code = -1;
      close(cue_fd);
      cue_fd = -1;
      EXPECT_TRUE(wait_process(cued, DEADLINE_MS, &code) && code == 0)
         << "wtype: " << code << " " << read_file(tmp + "/wtype.log");
      std::string seen;
      EXPECT_TRUE(wait_for([&](std::string *s) {
         sway_run(sway, { "swaymsg", "-t", "get_inputs" }, 20000, s);
         return s->find("virtual") == std::string::npos;
      }, DEADLINE_MS, &seen)) << "the virtual keyboard stayed: " << seen;
   }

   pid_t start(const std::vector<std::string> &args = { "/s" },
               const std::vector<std::string> &extra = {})
   {
      std::vector<std::string> argv = { LUMIDAISY_BIN };
      argv.insert(argv.end(), args.begin(), args.end());
      pid_t pid = spawn_process(argv, env(extra), (tmp + "/saver.log").c_str());
      started.push_back(pid);
      return pid;
   }

   /* layout_step: the step both outputs show in one read of the layout,
    * -1 when either shows no scene or they differ; what was seen in *seen. */
   int layout_step(std::string *seen)
   {
      std::vector<uint32_t> px;
      const int w = out1_w + out2_w;
      const rendered_scene &a = scene(out1_w, out1_h), &b = scene(out2_w, out2_h);
      if (!grab_layout(&px, seen))
         return -1;
      int k1 = scene_step(a, px, w, 0, 0), k2 = scene_step(b, px, w, out1_w, 0);
      *seen = "steps " + std::to_string(k1) + " and " + std::to_string(k2);
      return (k1 >= 0 && k1 == k2) ? k1 : -1;
   }

   /* wait_scenes: waits until both outputs show their scenes in step (at
    * a step other than other_than) while pid runs; the step, or -1 at the
    * deadline or as soon as pid has ended. */
   int wait_scenes(pid_t pid, int other_than = -1)
   {
      return wait_steps(pid, other_than, [&](std::string *s) { return layout_step(s); });
   }

   /* output_step: the step output name shows of the render tool's scene
    * at the size grim reads it at (-1: no scene), that size in *w x *h; what
    * was seen in *seen. */
   int output_step(const std::string &name, int *w, int *h, std::string *seen)
   {
      std::vector<uint32_t> px;
      *w = *h = 0;
      if (!sway_grab(sway, name, w, h, &px)) {
         *seen = "grim could not read " + name;
         return -1;
      }
      int k = scene_step(scene(*w, *h), px, *w, 0, 0);
      *seen = name + " is " + std::to_string(*w) + "x" + std::to_string(*h) +
              (k >= 0 ? " at step " + std::to_string(k) : " without its scene");
      return k;
   }

   /* wait_output: waits until output name shows its scene at w x h while
    * pid runs; false at the deadline or once pid has ended. */
   bool wait_output(pid_t pid, const std::string &name, int w, int h)
   {
      std::string seen;
      bool gone = false;
      bool ok = wait_for([&](std::string *s) {
                            int gw, gh;
                            if (output_step(name, &gw, &gh, s) >= 0 && gw == w && gh == h)
                               return true;
                            return gone = process_ended(pid, "the program", s);
                         }, DEADLINE_MS, &seen) && !gone;
      EXPECT_TRUE(ok) << name << " never showed its " << w << "x" << h << " scene: " << seen << "\n"
                      << read_file(tmp + "/saver.log");
      return ok;
   }

   /* set_mode: gives output name a mode of w x h pixels and waits until
    * sway reports it (a huge one takes sway longer than swaymsg waits). */
   void set_mode(const std::string &name, int w, int h)
   {
      sway_run(sway, { "swaymsg", "--", "output", name, "mode", "--custom",
                       std::to_string(w) + "x" + std::to_string(h) }, 20000);
      std::string seen;
      EXPECT_TRUE(wait_for([&](std::string *s) {
         std::string out;
         sway_run(sway, { "swaymsg", "-t", "get_outputs" }, 20000, &out);
         size_t at = out.find("\"name\": \"" + name + "\"");
         at = at == std::string::npos ? at : out.find("\"current_mode\"", at);
         *s = at == std::string::npos ? out : out.substr(at, 80);
         return at != std::string::npos &&
                s->find("\"width\": " + std::to_string(w) + ",") != std::string::npos &&
                s->find("\"height\": " + std::to_string(h) + ",") != std::string::npos;
      }, DEADLINE_MS, &seen)) << name << " never took " << w << "x" << h << ": " << seen;
   }

   /* swaymsg: a command to sway, which must succeed. */
   void swaymsg(const std::vector<std::string> &words)
   {
      std::vector<std::string> argv = { "swaymsg", "--" };
      argv.insert(argv.end(), words.begin(), words.end());
      std::string out;
      ASSERT_EQ(sway_run(sway, argv, 20000, &out), 0) << out;
   }

   /* press_until_ended: a key from a virtual keyboard, again until pid ends
    * (the seat has a keyboard only while wtype runs); its exit code. */
   int press_until_ended(pid_t pid, const std::vector<std::string> &keys)
   {
      int code = -1;
      std::vector<std::string> argv = { "wtype", "-s", "300" };
      argv.insert(argv.end(), keys.begin(), keys.end());
      bool ended = wait_until([&] {
         sway_run(sway, argv, 20000);
         return wait_process(pid, 0, &code);
      }, DEADLINE_MS);
      EXPECT_TRUE(ended) << "the saver did not end on the key";
      return code;
   }

   /* pointer_until_ended: the virtual pointer acts until pid ends. */
   int pointer_until_ended(pid_t pid, const char *action)
   {
      int code = -1, tool_code;
      pid_t tool = spawn_process({ LUMIDAISY_POINTER_BIN, action }, sway_env(sway),
                                 (tmp + "/pointer.log").c_str());
      bool ended = wait_process(pid, DEADLINE_MS, &code);
      kill_process(tool);
      wait_process(tool, 1000, &tool_code);
      EXPECT_TRUE(ended) << "the saver did not end on " << action << ": "
                         << read_file(tmp + "/pointer.log");
      return code;
   }

   /* goes_on_where_it_stopped: with pid's outputs cycling, darken() keeps
    * the compositor from asking frames for dark_ms (a stopped compositor,
    * outputs switched off), then lighten() ends that: the saver goes on,
    * and the steps between the last read before and a read after are no
    * more than the time lit around them and a second's, however long it
    * was dark (23 steps a second, half a second's slack at each read). */
   void goes_on_where_it_stopped(pid_t pid, const std::function<void()> &darken,
                                 const std::function<void()> &lighten, int dark_ms = 4000)
   {
      using namespace std::chrono;
      auto now_ms = [] {
         return (long long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
      };
      int w, h;
      std::string seen;
      ASSERT_GE(wait_scenes(pid), 0);
      long long a0 = now_ms();
      int before = output_step("HEADLESS-1", &w, &h, &seen);
      ASSERT_GE(before, 0) << seen;
      darken();
      long long dark = now_ms();
      if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
         return;
      EXPECT_TRUE(wait_until([&] { return now_ms() >= dark + dark_ms; }, DEADLINE_MS));
      lighten();
      long long lit = now_ms();
      int first = -1, after = -1;
      long long b1 = 0;
      EXPECT_TRUE(wait_for([&](std::string *note) {
         int k = output_step("HEADLESS-1", &w, &h, note);
         b1 = now_ms();
         if (k < 0)
            return process_ended(pid, "the program", note);
         if (first < 0)
            first = k;
         after = k;
         return k != first;
      }, DEADLINE_MS, &seen)) << "the steps never went on: " << seen;
      long long most = (dark - a0 + b1 - lit + 1000 + 2 * 500) * 23 / 1000 + 1;
      int moved = ((after - before) % 256 + 256) % 256;
      EXPECT_LE(moved, most) << "from step " << before << " to " << after << " with "
                             << (dark - a0) << " + " << (b1 - lit) << " ms lit";
      EXPECT_TRUE(process_running(pid));
   }
};


/* With an X display named beside the compositor, /s still runs on
 * Wayland: each output shows its own scene, both in step, and they cycle;
 * no input, no end. */
TEST_F(WaylandSaver, EachOutputShowsItsSceneInStepAndCycles)
{
   pid_t pid = start({ "/s" }, { "DISPLAY=:31999" });
   int first = wait_scenes(pid);
   ASSERT_GE(first, 0);
   ASSERT_GE(wait_scenes(pid, first), 0) << "the palette never moved on from step " << first;
   EXPECT_TRUE(process_running(pid)) << "ended without input";

   kill(pid, SIGTERM);
   int code;
   ASSERT_TRUE(wait_process(pid, DEADLINE_MS, &code));
   EXPECT_EQ(code, 0);
}

/* At the speed of the settings file (200: twice today's pace), the steps
 * an output moves on between two reads lie between the least and the most
 * time between them at that speed, with half a second's slack for the
 * program's and the compositor's delay at either read, and once at least
 * within a step of it. */
TEST_F(WaylandSaver, TheStepsBetweenTwoReadsFollowTheSpeed)
{
   using namespace std::chrono;
   const int speed = 200, late_ms = 500;
   write_file(data + "/Lumidaisy.ini", "[settings]\nspeed = 200\n");
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);

   auto now_ms = [] {
      return (long long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
   };
   auto read = [&](long long *t0, long long *t1, std::string *seen) {
      int w, h;
      *t0 = now_ms();
      int k = output_step("HEADLESS-1", &w, &h, seen);
      *t1 = now_ms();
      return k;
   };
   int pairs = 0, exact = 0;
   std::string seen;
   EXPECT_TRUE(wait_for([&](std::string *note) {
      long long a0, a1, b0, b1;
      int ka = read(&a0, &a1, note);
      long long until = a1 + 2000;
      EXPECT_TRUE(wait_until([&] { return now_ms() >= until; }, DEADLINE_MS));
      int kb = read(&b0, &b1, note);
      if (ka < 0 || kb < 0)
         return process_ended(pid, "the program", note);
      if (b1 - a0 > 4000) {
         *note = "reads too slow to tell: " + std::to_string(b1 - a0) + " ms";
         return false;
      }
      int moved = ((kb - ka) % 256 + 256) % 256;
      long long least = (b0 - a1) * 23 * speed / 100000;
      long long most = ((b1 - a0) * 23 * speed + 99999) / 100000;
      long long slack = (late_ms * 23LL * speed + 99999) / 100000;
      EXPECT_TRUE(moved >= least - slack && moved <= most + slack)
         << moved << " steps in " << (b0 - a1) << ".." << (b1 - a0) << " ms";
      pairs++;
      exact += moved >= least - 1 && moved <= most + 1;
      *note = std::to_string(pairs) + " pairs, " + std::to_string(exact) + " within a step";
      return (pairs >= 2 && exact >= 1) || ::testing::Test::HasFailure();
   }, 3 * DEADLINE_MS, &seen)) << seen << "\n" << read_file(tmp + "/saver.log");
   EXPECT_TRUE(process_running(pid));
}

/* A key, a button, scroll and pointer movement each end the run with 0;
 * so does a key already down as the focus of a keyboard that came while
 * the saver runs arrives (a keyboard plugged in or woken, pressed before
 * the saver could get it: the saver stopped meanwhile). A key held since
 * before the start does not, neither down nor released; a key pressed
 * afterwards does. */
struct input_case {
   const char *name;
};

static void PrintTo(const input_case &c, std::ostream *os)
{
   *os << c.name;
}

class WaylandInput : public WaylandSaver, public ::testing::WithParamInterface<input_case> {};

TEST_P(WaylandInput, EndsTheRunWithZero)
{
   std::string input = GetParam().name;
   if (input == "key_held_from_start") {
      ASSERT_GT(cued_wtype({ "-P", "a", "-", "-p", "a" }), 0);
   }
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);
   ASSERT_TRUE(process_running(pid));

   int code = -1;
   if (input == "key") {
      code = press_until_ended(pid, { "a" });
   } else if (input == "key_down_as_keyboard_comes") {
      ASSERT_TRUE(pause(pid, true));
      ASSERT_GT(cued_wtype({ "-P", "a", "-", "-p", "a" }), 0);
      ASSERT_TRUE(pause(pid, false));
      EXPECT_TRUE(wait_process(pid, DEADLINE_MS, &code)) << "the saver did not end on the key down";
      cue_wtype();
   } else if (input == "key_held_from_start") {
      ASSERT_TRUE(wait_log(pid, "keyboard focus came with 1 key down, held from before the start"));
      cue_wtype();
      ASSERT_TRUE(wait_log(pid, "the keyboard went"));
      EXPECT_TRUE(process_running(pid)) << "the key held from before the start ended the run";
      code = press_until_ended(pid, { "b" });
   } else {
      code = pointer_until_ended(pid, input.c_str());
   }
   EXPECT_EQ(code, 0) << read_file(tmp + "/saver.log");
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaylandInput, ::testing::Values(
   input_case{ "key" }, input_case{ "click" }, input_case{ "scroll" }, input_case{ "move" },
   input_case{ "key_down_as_keyboard_comes" }, input_case{ "key_held_from_start" }
), [](const ::testing::TestParamInfo<input_case> &info) { return std::string(info.param.name); });

/* Each quit signal ends the run with 0. */
class WaylandSignal : public WaylandSaver, public ::testing::WithParamInterface<int> {};

TEST_P(WaylandSignal, EndsTheRunWithZero)
{
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);
   kill(pid, GetParam());
   int code = -1;
   ASSERT_TRUE(wait_process(pid, DEADLINE_MS, &code));
   EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, WaylandSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT));

/* An output added while the saver runs gets a scene of its own size, and
 * the run goes on. */
TEST_F(WaylandSaver, OutputAddedWhileRunningIsCovered)
{
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);
   std::string out;
   ASSERT_EQ(sway_run(sway, { "swaymsg", "create_output" }, 20000, &out), 0) << out;

   std::string seen;
   bool gone = false;
   ASSERT_TRUE(wait_for([&](std::string *s) {
      int w, h;
      std::vector<uint32_t> px;
      if (!sway_grab(sway, "HEADLESS-3", &w, &h, &px)) {
         *s = "no HEADLESS-3 to read";
         return false;
      }
      int k = scene_step(scene(w, h), px, w, 0, 0);
      *s = std::to_string(w) + "x" + std::to_string(h) + " output, step " + std::to_string(k);
      return k >= 0 || (gone = process_ended(pid, "the program", s));
   }, DEADLINE_MS, &seen) && !gone) << "the new output never showed its scene: " << seen;
   EXPECT_TRUE(process_running(pid));
   EXPECT_EQ(press_until_ended(pid, { "a" }), 0);
}

/* F12 ends the run and saves the picture: both scenes where their outputs
 * are, in one file. F12 pressed; pressed, released and its keyboard gone
 * all in one batch of events (the saver stopped from after the keyboard's
 * focus came until the keyboard has gone); already down as the focus of a
 * keyboard that came while the saver runs arrives; or held since before
 * the start while another key ends the run. */
class WaylandF12 : public WaylandSaver, public ::testing::WithParamInterface<input_case> {};

TEST_P(WaylandF12, SavesThePicture)
{
   std::string how = GetParam().name;
   if (how == "held_from_start_then_another_key") {
      ASSERT_GT(cued_wtype({ "-P", "F12", "-", "-k", "a", "-p", "F12" }), 0);
   }
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);

   int code = -1;
   if (how == "held_from_start_then_another_key") {
      ASSERT_TRUE(wait_log(pid, "keyboard focus came with 1 key down, held from before the start"));
      EXPECT_TRUE(process_running(pid)) << "F12 held from before the start ended the run";
      cue_wtype();
      EXPECT_TRUE(wait_process(pid, DEADLINE_MS, &code)) << "the saver did not end on the key";
   } else if (how == "pressed") {
      code = press_until_ended(pid, { "-k", "F12" });
   } else if (how == "pressed_released_and_gone_in_one_batch") {
      ASSERT_GT(cued_wtype({ "-", "-k", "F12" }), 0);
      ASSERT_TRUE(wait_log(pid, "keyboard focus came"));
      ASSERT_TRUE(pause(pid, true));
      cue_wtype();
      ASSERT_TRUE(pause(pid, false));
      EXPECT_TRUE(wait_process(pid, DEADLINE_MS, &code)) << "the saver did not end on F12";
   } else {
      ASSERT_TRUE(pause(pid, true));
      ASSERT_GT(cued_wtype({ "-P", "F12", "-", "-p", "F12" }), 0);
      ASSERT_TRUE(pause(pid, false));
      EXPECT_TRUE(wait_process(pid, DEADLINE_MS, &code)) << "the saver did not end on F12 down";
      cue_wtype();
   }
   EXPECT_EQ(code, 0);

   picture pic;
   ASSERT_TRUE(read_bmp8(data + "/lumidaisy00.bmp", &pic)) << read_file(tmp + "/saver.log");
   ASSERT_EQ(pic.w, out1_w + out2_w);
   ASSERT_EQ(pic.h, out1_h);
   const rendered_scene &a = scene(out1_w, out1_h), &b = scene(out2_w, out2_h);
   for (int y = 0; y < out1_h; y++)
      for (int x = 0; x < out1_w; x++)
         ASSERT_EQ(pic.index[(size_t)y * pic.w + x], a.index[(size_t)y * out1_w + x]) << x << "," << y;
   for (int y = 0; y < out2_h; y++)
      for (int x = 0; x < out2_w; x++)
         ASSERT_EQ(pic.index[(size_t)y * pic.w + out1_w + x], b.index[(size_t)y * out2_w + x]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Ways, WaylandF12, ::testing::Values(
   input_case{ "pressed" }, input_case{ "pressed_released_and_gone_in_one_batch" },
   input_case{ "down_as_keyboard_comes" }, input_case{ "held_from_start_then_another_key" }
), [](const ::testing::TestParamInfo<input_case> &info) { return std::string(info.param.name); });

/* The compositor going away ends the run with 1. */
TEST_F(WaylandSaver, CompositorGoneEndsWithOne)
{
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);
   sway_stop(&sway);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, DEADLINE_MS, &code));
   EXPECT_EQ(code, 1);
}

/* A second full-screen run returns -1 at once and leaves the first. */
/* A compositor that asks no frames (stopped: no output is drawn) gets no
 * pictures, and the saver takes no steps: once it asks again the run goes
 * on from where it stopped, within a second. */
TEST_F(WaylandSaver, NoFramesAskedTakeNoStepsAndTheRunGoesOnWhereItStopped)
{
   pid_t pid = start();
   goes_on_where_it_stopped(pid, [&] { ASSERT_TRUE(sway_pause(sway, true)); },
                            [&] { ASSERT_TRUE(sway_pause(sway, false)); });
}

/* Every output switched off: the same. Debian 12's sway answers success
 * but keeps headless outputs on (its log: "Failed to commit output"):
 * where get_outputs does not show them off, the test says so and skips. */
TEST_F(WaylandSaver, OutputsSwitchedOffTakeNoStepsAndTheRunGoesOnWhereItStopped)
{
   pid_t pid = start();
   auto power = [&](const char *state) {
      /* "power" from sway 1.8 on, "dpms" before */
      if (sway_run(sway, { "swaymsg", "output", "*", "power", state }, 20000) != 0)
         sway_run(sway, { "swaymsg", "output", "*", "dpms", state }, 20000);
   };
   goes_on_where_it_stopped(pid, [&] {
      power("off");
      std::string out;
      sway_run(sway, { "swaymsg", "-t", "get_outputs" }, 20000, &out);
      bool off = out.find("\"dpms\": true") == std::string::npos &&
                 out.find("\"power\": true") == std::string::npos;
      if (!off)
         GTEST_SKIP() << "this sway keeps its outputs on when told to switch them off";
   }, [&] { power("on"); });
}

TEST_F(WaylandSaver, OnlyOneRunAtATime)
{
   pid_t first = start();
   ASSERT_GE(wait_scenes(first), 0);
   int code = -1;
   pid_t second = start();
   ASSERT_TRUE(wait_process(second, DEADLINE_MS, &code));
   EXPECT_EQ(code, 255);
   EXPECT_TRUE(process_running(first));
   EXPECT_GE(wait_scenes(first), 0);
}

/* --backend picks the display system: x11 without an X display ends with
 * 1 although a compositor is there; an unknown name with 2. */
TEST_F(WaylandSaver, BackendOptionOverridesTheChoice)
{
   std::string out;
   EXPECT_EQ(run_process({ LUMIDAISY_BIN, "/s", "--backend=x11" }, env(), DEADLINE_MS, &out), 1) << out;
   EXPECT_EQ(run_process({ LUMIDAISY_BIN, "/s", "--backend=mir" }, env(), DEADLINE_MS, &out), 2) << out;
   EXPECT_NE(out.find("--backend"), std::string::npos) << out;

   pid_t pid = start({ "--backend", "wayland", "/s" });
   EXPECT_GE(wait_scenes(pid), 0);
   EXPECT_EQ(press_until_ended(pid, { "a" }), 0);
}

/* swayidle starts the saver when the seat has been idle. */
TEST_F(WaylandSaver, SwayidleStartsIt)
{
   pid_t idle = spawn_process({ "swayidle", "-w", "timeout", "1", std::string(LUMIDAISY_BIN) + " /s" },
                              env(), (tmp + "/swayidle.log").c_str());
   started.push_back(idle);
   EXPECT_GE(wait_scenes(idle), 0) << read_file(tmp + "/swayidle.log");
}

/* On an output of scale 2 the scene is drawn at the output's pixels, not
 * at its logical size: what grim reads there is the render tool's scene
 * at 1920x1080; the unscaled output beside it keeps its own. */
TEST_F(WaylandSaver, ScaledOutputShowsItsSceneAtItsPixels)
{
   swaymsg({ "output", "HEADLESS-1", "mode", "--custom", "1920x1080", "scale", "2" });
   pid_t pid = start();
   EXPECT_TRUE(wait_output(pid, "HEADLESS-1", 1920, 1080));
   EXPECT_TRUE(wait_output(pid, "HEADLESS-2", out2_w, out2_h));
   kill(pid, SIGTERM);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, DEADLINE_MS, &code));
   EXPECT_EQ(code, 0);
}

/* Eighteen outputs: every one shows its scene. */
TEST_F(WaylandSaver, EighteenOutputsAreAllCovered)
{
   const int count = 18;
   for (int i = 3; i <= count; i++)
      swaymsg({ "create_output" });
   for (int i = 1; i <= count; i++)
      swaymsg({ "output", "HEADLESS-" + std::to_string(i), "mode", "--custom", "320x240" });
   pid_t pid = start();

   std::string seen;
   bool gone = false;
   ASSERT_TRUE(wait_for([&](std::string *s) {
      int covered = 0, w, h;
      std::string first_bare;
      for (int i = 1; i <= count; i++) {
         std::string name = "HEADLESS-" + std::to_string(i), what;
         if (output_step(name, &w, &h, &what) >= 0 && w == 320 && h == 240)
            covered++;
         else if (first_bare.empty())
            first_bare = what;
      }
      *s = std::to_string(covered) + " of " + std::to_string(count) + " covered; " + first_bare;
      return covered == count || (gone = process_ended(pid, "the program", s));
   }, DEADLINE_MS, &seen) && !gone) << seen << "\n" << read_file(tmp + "/saver.log");
   EXPECT_EQ(press_until_ended(pid, { "a" }), 0);
}

/* Outputs past 179 million pixels: one the compositor can show (16384 x
 * 11000) shows its scene; one whose pictures would pass 2 GiB (32768 x
 * 16384: sway takes the mode though it cannot show it) is refused with one
 * line. Either way the other output keeps its scene and the run goes on. */
struct large_case {
   const char *name;
   int w, h;
   bool covered;
};

static void PrintTo(const large_case &c, std::ostream *os)
{
   *os << c.name;
}

class WaylandLargeOutput : public WaylandSaver, public ::testing::WithParamInterface<large_case> {};

TEST_P(WaylandLargeOutput, CoveredOrRefusedWhileTheOtherKeepsItsScene)
{
   const large_case c = GetParam();
   set_mode("HEADLESS-2", c.w, c.h);
   pid_t pid = start();
   std::string log = tmp + "/saver.log";
   std::string line = "lumidaisy: output HEADLESS-2 (" + std::to_string(c.w) + "x" + std::to_string(c.h) +
                      ") is too large to show: a picture of that size passes 2 GiB\n";

   if (c.covered) {
      /* its corners, read in boxes of the layout (HEADLESS-2 starts at
       * x = out1_w): each the scene's pixels there at some step */
      const int box = 256;
      const rendered_scene &whole = scene(c.w, c.h);
      const int corners[4][2] = { { 0, 0 }, { c.w - box, 0 }, { 0, c.h - box }, { c.w - box, c.h - box } };
      for (const auto &at : corners) {
         rendered_scene part = scene_part(whole, at[0], at[1], box, box);
         std::string seen;
         bool gone = false;
         EXPECT_TRUE(wait_for([&](std::string *s) {
            std::vector<uint32_t> px;
            *s = "(" + std::to_string(at[0]) + ", " + std::to_string(at[1]) + ") of HEADLESS-2 ";
            if (!sway_grab_box(sway, out1_w + at[0], at[1], box, box, &px))
               *s += "could not be read";
            else if (scene_step(part, px, box, 0, 0) >= 0)
               return true;
            else
               *s += "does not show the scene";
            return gone = process_ended(pid, "the program", s);
         }, DEADLINE_MS, &seen) && !gone) << seen << "\n" << read_file(log);
      }
   } else {
      EXPECT_TRUE(wait_until([&] { return !read_file(log).empty() || !process_running(pid); }, DEADLINE_MS));
   }
   ASSERT_TRUE(wait_output(pid, "HEADLESS-1", out1_w, out1_h));
   int w, h;
   std::string seen;
   int first = output_step("HEADLESS-1", &w, &h, &seen);
   EXPECT_TRUE(wait_for([&](std::string *s) {
      int k = output_step("HEADLESS-1", &w, &h, s);
      return (k >= 0 && k != first) || process_ended(pid, "the program", s);
   }, DEADLINE_MS, &seen)) << "HEADLESS-1 stopped cycling: " << seen;
   EXPECT_TRUE(process_running(pid));
   EXPECT_EQ(read_file(log), c.covered ? std::string() : line);

   kill(pid, SIGTERM);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, DEADLINE_MS, &code));
   EXPECT_EQ(code, 0) << read_file(log);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaylandLargeOutput, ::testing::Values(
   large_case{ "covered_16384x11000", 16384, 11000, true },
   large_case{ "refused_32768x16384", 32768, 16384, false }
), [](const ::testing::TestParamInfo<large_case> &info) { return std::string(info.param.name); });

/* ---- quit signals whatever the compositor does ---- */

/* in_poll: whether process pid sleeps in poll (what a wait on the
 * compositor looks like from outside). */
static bool in_poll(pid_t pid)
{
   std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
   if (call.empty() || !isdigit((unsigned char)call[0]))
      return false;
   long n = atol(call.c_str());
#ifdef SYS_poll
   if (n == SYS_poll)
      return true;
#endif
   return n == SYS_ppoll;
}

/* listen_at: a listening AF_UNIX socket at path that nobody ever answers
 * on, non-blocking; -1 when it cannot be made. */
static int listen_at(const std::string &path)
{
   struct sockaddr_un a = {};
   a.sun_family = AF_UNIX;
   if (path.size() >= sizeof(a.sun_path))
      return -1;
   snprintf(a.sun_path, sizeof(a.sun_path), "%s", path.c_str());
   int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
   if (fd < 0 || bind(fd, (struct sockaddr *)&a, sizeof(a)) != 0 || listen(fd, 16) != 0) {
      if (fd >= 0)
         close(fd);
      return -1;
   }
   return fd;
}

/* cpu_ticks: the CPU time process pid has used, in clock ticks; -1 when gone. */
static long cpu_ticks(pid_t pid)
{
   std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
   size_t close = stat.rfind(')');
   long utime = 0, stime = 0;
   if (close == std::string::npos ||
       sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
              &utime, &stime) != 2)
      return -1;
   return utime + stime;
}

/* Where the compositor stands when the signal comes: a socket that takes
 * the connection and never says a word; or sway stopped (SIGSTOP) before
 * the saver starts, while it builds a slow scene, while its scenes cycle,
 * or while it says goodbye after a first signal (a second one then). */
enum quit_point { MUTE_AT_START, STOPPED_AT_START, STOPPED_MID_BUILD, STOPPED_MID_RUN, STOPPED_AT_EXIT };

struct quit_case {
   const char *name;
   quit_point at;
   int sig;
};

static void PrintTo(const quit_case &c, std::ostream *os)
{
   *os << c.name;
}

class WaylandQuit : public WaylandSaver, public ::testing::WithParamInterface<quit_case> {
protected:
   std::vector<int> fds;

   void TearDown() override
   {
      sway_pause(sway, false);
      for (int fd : fds)
         close(fd);
      WaylandSaver::TearDown();
   }

   /* mute_start: the saver against a socket in a private runtime folder
    * that accepts and never answers, once the saver has asked it
    * something; 0 when it never did. */
   pid_t mute_start()
   {
      std::string runtime = tmp + "/xdg";
      mkdir(runtime.c_str(), 0700);
      int lfd = listen_at(runtime + "/wayland-mute");
      if (lfd < 0)
         return 0;
      fds.push_back(lfd);
      pid_t pid = start({ "/s" }, { "XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=wayland-mute" });
      std::string seen;
      bool asked = wait_for([&](std::string *s) {
         int c = accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
         if (c >= 0)
            fds.push_back(c);
         char buf[256];
         for (size_t i = 1; i < fds.size(); i++)
            if (recv(fds[i], buf, sizeof(buf), MSG_DONTWAIT) > 0)
               return true;
         *s = std::to_string(fds.size() - 1) + " connections, no request yet";
         return process_ended(pid, "the program", s);
      }, DEADLINE_MS, &seen);
      EXPECT_TRUE(asked && process_running(pid)) << seen << "\n" << read_file(tmp + "/saver.log");
      return asked ? pid : 0;
   }

   /* waiting_text: whether HEADLESS-1 shows the waiting text (black, with
    * some light pixels). */
   bool waiting_text(std::string *seen)
   {
      int w, h;
      std::vector<uint32_t> px;
      if (!sway_grab(sway, "HEADLESS-1", &w, &h, &px)) {
         *seen = "grim could not read HEADLESS-1";
         return false;
      }
      size_t black = 0, light = 0;
      for (uint32_t c : px) {
         black += c == 0;
         light += (c & 0xff) > 0xc0 && ((c >> 8) & 0xff) > 0xc0 && (c >> 16) > 0xc0;
      }
      *seen = std::to_string(black) + " black and " + std::to_string(light) + " light pixels";
      return black + light == px.size() && light > 0 && black > px.size() / 2;
   }

   /* building_start: the saver building a scene that takes minutes, once
    * its waiting text shows and it has worked on the scene for a third of
    * a second; 0 when it never got there. */
   pid_t building_start()
   {
      write_file(data + "/Lumidaisy.ini", "[settings]\nstyle = 5\nstyle5_steps = 30000000\n");
      pid_t pid = start();
      std::string seen;
      long from = -1;
      bool busy = wait_for([&](std::string *s) {
         if (from < 0 && waiting_text(s))
            from = cpu_ticks(pid);
         long now = cpu_ticks(pid);
         if (from >= 0)
            *s = std::to_string(now - from) + " ticks of CPU time since the waiting text";
         return (from >= 0 && now - from >= sysconf(_SC_CLK_TCK) / 3) ||
                process_ended(pid, "the program", s);
      }, DEADLINE_MS, &seen);
      EXPECT_TRUE(busy && process_running(pid)) << "never got to building: " << seen << "\n"
                                        << read_file(tmp + "/saver.log");
      return busy ? pid : 0;
   }
};

TEST_P(WaylandQuit, EndsWithZeroWhileTheCompositorIsSilent)
{
   const quit_case c = GetParam();
   pid_t pid = 0;

   switch (c.at) {
   case MUTE_AT_START:
      pid = mute_start();
      break;
   case STOPPED_AT_START:
      ASSERT_TRUE(sway_pause(sway, true));
      pid = start();
      ASSERT_TRUE(wait_until([&] { return in_poll(pid) || !process_running(pid); }, DEADLINE_MS));
      break;
   case STOPPED_MID_BUILD:
      pid = building_start();
      break;
   case STOPPED_MID_RUN:
   case STOPPED_AT_EXIT:
      pid = start();
      ASSERT_GE(wait_scenes(pid), 0);
      break;
   }
   ASSERT_GT(pid, 0);
   ASSERT_TRUE(process_running(pid)) << read_file(tmp + "/saver.log");
   if (c.at != MUTE_AT_START && c.at != STOPPED_AT_START) {
      ASSERT_TRUE(sway_pause(sway, true));
   }

   auto sent = std::chrono::steady_clock::now();
   kill(pid, c.sig);
   if (c.at == STOPPED_AT_EXIT) {
      /* the goodbye waits on the silent compositor: a second signal there
       * (an ended child stays unreaped until wait_process: no stray kill) */
      wait_until([&] { return in_poll(pid) || !process_running(pid); }, DEADLINE_MS);
      kill(pid, SIGTERM);
   }
   int code = -1;
   bool ended = wait_process(pid, 10000, &code);
   long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - sent).count();
   bool silent = c.at == MUTE_AT_START || sway_paused(sway);

   ASSERT_TRUE(ended) << "still running 10 s after the signal";
   EXPECT_EQ(code, 0) << read_file(tmp + "/saver.log");
   EXPECT_TRUE(silent) << "the compositor did not stay stopped";
   printf("signal-to-exit %s: %ld ms\n", c.name, ms);
   RecordProperty("signal_to_exit_ms", (int)ms);
}

INSTANTIATE_TEST_SUITE_P(Points, WaylandQuit, ::testing::Values(
   quit_case{ "mute_at_start_TERM", MUTE_AT_START, SIGTERM },
   quit_case{ "mute_at_start_INT", MUTE_AT_START, SIGINT },
   quit_case{ "mute_at_start_HUP", MUTE_AT_START, SIGHUP },
   quit_case{ "mute_at_start_QUIT", MUTE_AT_START, SIGQUIT },
   quit_case{ "stopped_at_start_TERM", STOPPED_AT_START, SIGTERM },
   quit_case{ "stopped_mid_build_INT", STOPPED_MID_BUILD, SIGINT },
   quit_case{ "stopped_mid_run_HUP", STOPPED_MID_RUN, SIGHUP },
   quit_case{ "stopped_at_exit_QUIT", STOPPED_AT_EXIT, SIGQUIT }
), [](const ::testing::TestParamInfo<quit_case> &info) { return std::string(info.param.name); });

/* ---- no compositor where the saver is told to look ---- */

struct absent_case {
   const char *name;
   const char *display;    /* $WAYLAND_DISPLAY; NULL: unset */
   const char *made;       /* what is put at that name in the runtime folder: "file", "dead", "" */
   const char *tried;      /* the name the line gives, after the runtime folder */
   const char *why;
};

static void PrintTo(const absent_case &c, std::ostream *os)
{
   *os << c.name;
}

class WaylandAbsent : public ::testing::TestWithParam<absent_case> {};

/* --backend=wayland without a compositor there: one line naming what was
 * tried and why it gave nothing, and 1. */
TEST_P(WaylandAbsent, SaysWhatWasTriedAndEndsWithOne)
{
   const absent_case c = GetParam();
   std::string runtime = make_temp_dir();
   std::string made = runtime + "/" + (c.display && c.display[0] ? c.display : "wayland-0");
   if (std::string(c.made) == "file")
      write_file(made, "not a socket\n");
   if (std::string(c.made) == "dead") {
      int fd = listen_at(made);
      ASSERT_GE(fd, 0);
      close(fd);   /* the socket stays, nobody listens */
   }
   std::vector<std::string> env = { "XDG_RUNTIME_DIR=" + runtime, "DISPLAY", "WAYLAND_SOCKET",
                                    c.display ? std::string("WAYLAND_DISPLAY=") + c.display
                                              : std::string("WAYLAND_DISPLAY") };
   std::string out;
   int code = run_process({ LUMIDAISY_BIN, "--backend=wayland", "/s" }, env, DEADLINE_MS, &out);
   remove_tree(runtime);

   EXPECT_EQ(code, 1) << out;
   std::string line = "lumidaisy: no Wayland compositor at " + runtime + "/" + c.tried + ": " + c.why + "\n";
   EXPECT_EQ(out, line);
}

INSTANTIATE_TEST_SUITE_P(Places, WaylandAbsent, ::testing::Values(
   absent_case{ "unset", nullptr, "", "wayland-0 ($WAYLAND_DISPLAY is not set)", "No such file or directory" },
   absent_case{ "empty", "", "", "wayland-0 ($WAYLAND_DISPLAY is empty)", "No such file or directory" },
   absent_case{ "missing", "wayland-9", "", "wayland-9", "No such file or directory" },
   absent_case{ "not_a_socket", "wayland-9", "file", "wayland-9", "not a socket" },
   absent_case{ "dead_socket", "wayland-9", "dead", "wayland-9", "Connection refused" }
), [](const ::testing::TestParamInfo<absent_case> &info) { return std::string(info.param.name); });
