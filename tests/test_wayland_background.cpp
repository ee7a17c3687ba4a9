/* Host mode on a Wayland compositor: "lumidaisy --root" as every output's
 * animated background, on a private headless sway with two outputs. Its
 * outputs are read back with grim and compared with the render tool's
 * pictures; a client window of one colour stands above it; real input
 * (wtype, a virtual pointer) must not end it.
 */
#include "tests/support/evidence.h"
#include "tests/support/idle.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/sway.h"
#include "tests/support/sway_fixture.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <sstream>

#define DEADLINE_MS 60000
#define WINDOW_COLOUR 0x20c040u   /* the client window's: no scene shows it */
#define BUILDS_DEADLINE_MS 300000   /* slow scenes, one after another, on a busy machine */
#define STEPS_A_SECOND 23         /* the palette's pace at the default speed */
#define IDLE_SHARE 0.25           /* of a core: far below a loop that never waits */
#define WAKES_A_STEP 20L          /* the step's wait and a frame or two per output: far fewer */

class WaylandBackground : public SwayTwoOutputs {
protected:
   /* start: program (ours by default) with args in sway's environment (an
    * X display named beside it, which must not count); its output in the
    * file log of tmp. */
   pid_t start(const std::vector<std::string> &args = { "--root" }, const char *program = LUMIDAISY_BIN,
               const char *log = "saver.log")
   {
      std::vector<std::string> argv = { program }, e = sway_env(sway);
      argv.insert(argv.end(), args.begin(), args.end());
      e.push_back("APPDATA=" + appdata);
      e.push_back("DISPLAY=:31999");
      pid_t pid = spawn_process(argv, e, (tmp + "/" + log).c_str());
      started.push_back(pid);
      return pid;
   }

   /* layout_step: the step both outputs show in one read of the layout,
    * -1 when either shows no scene or they differ. With a box (x, y, w, h)
    * of HEADLESS-1 given, that box must show the window's colour alone,
    * and nearly every row of HEADLESS-1 around it (all but one in 20) the
    * scene's row at some step: under a window, sway 1.7 on its software
    * renderer shows rows of the pictures before and after a step together,
    * now and then one torn within; the step of its first such row, and
    * HEADLESS-2 must show its scene at a step of its own. What was seen in
    * *seen. */
   int layout_step(std::string *seen, int bx = 0, int by = 0, int bw = 0, int bh = 0)
   {
      std::vector<uint32_t> px;
      const int w = out1_w + out2_w;
      const rendered_scene &a = scene(out1_w, out1_h), &b = scene(out2_w, out2_h);
      seen->clear();
      if (!grab_layout(&px, seen))
         return -1;
      int k2 = scene_step(b, px, w, out1_w, 0), k1;
      if (bw <= 0) {
         k1 = scene_step(a, px, w, 0, 0);
         *seen = "steps " + std::to_string(k1) + " and " + std::to_string(k2);
         return (k1 >= 0 && k1 == k2) ? k1 : -1;
      }
      size_t window_px = 0;
      for (int y = by; y < by + bh; y++)
         for (int x = bx; x < bx + bw; x++)
            window_px += px[(size_t)y * w + x] == WINDOW_COLOUR;
      int bare = 0;
      k1 = -1;
      for (int y = 0; y < out1_h; y++) {
         bool beside = y >= by && y < by + bh;
         int left = scene_step(scene_part(a, 0, y, beside ? bx : out1_w, 1), px, w, 0, y);
         int right = beside ? scene_step(scene_part(a, bx + bw, y, out1_w - bx - bw, 1), px, w, bx + bw, y)
                            : left;
         if (left < 0 || right < 0)
            bare++;
         else if (k1 < 0)
            k1 = left;
      }
      *seen = std::to_string(window_px) + " window pixels; " + std::to_string(bare) +
              " rows of HEADLESS-1 without the scene, the first with it at step " +
              std::to_string(k1) + "; HEADLESS-2 at step " + std::to_string(k2);
      return window_px == (size_t)bw * bh && bare * 20 <= out1_h && k2 >= 0 ? k1 : -1;
   }

   /* wait_scenes: waits until both outputs show their scenes in step, at a
    * step other than other_than, with the window in its box when one is
    * given, while pid runs; the step, or -1. */
   int wait_scenes(pid_t pid, int other_than = -1, int bx = 0, int by = 0, int bw = 0, int bh = 0)
   {
      return wait_steps(pid, other_than, [&](std::string *s) { return layout_step(s, bx, by, bw, bh); });
   }
};


/* Each output shows its own scene at its size, both at one step, and they
 * cycle; a client window stays on top of it with the scene around it;
 * a key and pointer motion leave it running. */
TEST_F(WaylandBackground, EachOutputShowsItsSceneUnderTheWindowsAndCycles)
{
   pid_t pid = start();
   int first = wait_scenes(pid);
   ASSERT_GE(first, 0);

   ASSERT_EQ(sway_run(sway, { "swaymsg", "focus", "output", "HEADLESS-1" }, 20000), 0);
   ASSERT_EQ(sway_run(sway, { "swaymsg", "default_floating_border", "none" }, 20000), 0);
   char colour[16];
   snprintf(colour, sizeof(colour), "%06x", WINDOW_COLOUR);
   start({ colour }, LUMIDAISY_WINDOW_BIN, "window.log");
   /* sway floats the fixed-size window centred on the output */
   const int bx = (out1_w - 320) / 2, by = (out1_h - 240) / 2;
   int k = wait_scenes(pid, first, bx, by, 320, 240);
   ASSERT_GE(k, 0);

   ASSERT_EQ(sway_run(sway, { "wtype", "-s", "300", "a" }, 20000), 0);
   pid_t tool = spawn_process({ LUMIDAISY_POINTER_BIN, "move" }, sway_env(sway),
                              (tmp + "/pointer.log").c_str());
   started.push_back(tool);
   EXPECT_GE(wait_scenes(pid, k, bx, by, 320, 240), 0) << "stopped cycling under input";
   EXPECT_TRUE(process_running(pid)) << read_file(tmp + "/saver.log");
}

/* How a run ends: each quit signal with 0, sway going away with 1. */
struct end_case {
   const char *name;
   int sig;          /* 0: sway is stopped instead */
   int code;
};

static void PrintTo(const end_case &c, std::ostream *os)
{
   *os << c.name;
}

class WaylandBackgroundEnd : public WaylandBackground, public ::testing::WithParamInterface<end_case> {};

TEST_P(WaylandBackgroundEnd, EndsWithItsCode)
{
   const end_case c = GetParam();
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);

   auto sent = std::chrono::steady_clock::now();
   if (c.sig)
      kill(pid, c.sig);
   else
      sway_stop(&sway);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, DEADLINE_MS, &code));
   long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - sent).count();
   EXPECT_EQ(code, c.code) << read_file(tmp + "/saver.log");
   if (c.sig) {
      printf("signal-to-exit %s: %ld ms\n", c.name, ms);
      RecordProperty("signal_to_exit_ms", (int)ms);
   }
}

INSTANTIATE_TEST_SUITE_P(Ends, WaylandBackgroundEnd, ::testing::Values(
   end_case{ "TERM", SIGTERM, 0 },
   end_case{ "INT", SIGINT, 0 },
   end_case{ "HUP", SIGHUP, 0 },
   end_case{ "QUIT", SIGQUIT, 0 },
   end_case{ "compositor_gone", 0, 1 }
), [](const ::testing::TestParamInfo<end_case> &info) { return std::string(info.param.name); });

/* An output added gets its scene, in step with the others; with settings
 * flags alone (no target) the host command line draws the background too. */
TEST_F(WaylandBackground, OutputAddedIsCovered)
{
   pid_t pid = start({ "--style", "3" });
   std::string out;
   ASSERT_EQ(sway_run(sway, { "swaymsg", "create_output" }, 20000, &out), 0) << out;

   std::string seen;
   bool gone = false;
   rendered_scene s;
   ASSERT_TRUE(wait_for([&](std::string *note) {
      int w, h;
      std::vector<uint32_t> px;
      if (!sway_grab(sway, "HEADLESS-3", &w, &h, &px)) {
         *note = "no HEADLESS-3 to read";
         return false;
      }
      if (s.w != w || s.h != h) {
         std::string why, dir = make_temp_dir();
         bool ok = render_scene(LUMIDAISY_RENDER_BIN, w, h, dir, { "APPDATA=" + appdata }, &s, &why,
                                { "--style", "3" });
         remove_tree(dir);
         if (!ok) {
            *note = why;
            return true;
         }
      }
      int k = scene_step(s, px, w, 0, 0);
      *note = std::to_string(w) + "x" + std::to_string(h) + " output, step " + std::to_string(k);
      return k >= 0 || (gone = process_ended(pid, "the program", note));
   }, DEADLINE_MS, &seen) && !gone && s.w > 0) << "the new output never showed its scene: " << seen
                                               << "\n" << read_file(tmp + "/saver.log");
   EXPECT_TRUE(process_running(pid));
}

/* The same two outputs shown by a sway nested in the headless one, on its
 * wayland backend: WL-1 (1024x768) and WL-2 (800x600), each a window of
 * the outer sway. Closing such a window really removes the output, which
 * a headless output here cannot be (this sway answers success to
 * "disable" and "dpms off" and keeps it on). */
class WaylandBackgroundNested : public WaylandBackground {
protected:
   sway_server outer;

   void SetUp() override
   {
      WaylandBackground::SetUp();
      if (HasFatalFailure())
         return;
      std::string why;
      outer = sway;
      sway = sway_server();
      ASSERT_TRUE(sway_start_nested(&sway, outer, &why)) << why;
   }

   void TearDown() override
   {
      WaylandBackground::TearDown();
      sway_stop(&outer);
   }

   /* to_outer: a command to the outer sway, which must succeed. */
   void to_outer(const std::vector<std::string> &words)
   {
      std::vector<std::string> argv = { "swaymsg", "--" };
      argv.insert(argv.end(), words.begin(), words.end());
      std::string out;
      ASSERT_EQ(sway_run(outer, argv, 20000, &out), 0) << out;
   }

   /* outputs_become: waits until get_outputs of the nested sway lists
    * exactly want ("NAME WxH" lines): the compositor did what was asked. */
   void outputs_become(const std::string &want)
   {
      std::string seen;
      EXPECT_TRUE(wait_for([&](std::string *s) { return (*s = sway_outputs(sway)) == want; },
                           DEADLINE_MS, &seen))
         << "the compositor lists\n" << seen << "instead of\n" << want;
   }
};

/* An output removed (its window closed) loses its surface while the other
 * keeps cycling; an output added in its place gets its scene in step. */
TEST_F(WaylandBackgroundNested, OutputRemovedAndBackIsCoveredAgain)
{
   pid_t pid = start();
   int k = wait_scenes(pid);
   ASSERT_GE(k, 0);
   to_outer({ "[title=\"wlroots - WL-2\"]", "kill" });
   outputs_become("WL-1 1024x768\n");
   ASSERT_FALSE(HasFailure());

   std::string seen;
   bool gone = false;
   const rendered_scene &a = scene(out1_w, out1_h);
   ASSERT_TRUE(wait_for([&](std::string *note) {
      int w, h;
      std::vector<uint32_t> px;
      if (!sway_grab(sway, "", &w, &h, &px)) {
         *note = "grim could not read the outputs";
         return false;
      }
      int now = (w == out1_w && h == out1_h) ? scene_step(a, px, w, 0, 0) : -1;
      *note = "a layout of " + std::to_string(w) + "x" + std::to_string(h) + ", WL-1 at step " +
              std::to_string(now);
      return (now >= 0 && now != k) || (gone = process_ended(pid, "the program", note));
   }, DEADLINE_MS, &seen) && !gone) << "WL-1 stopped cycling once WL-2 went: " << seen
                                    << "\n" << read_file(tmp + "/saver.log");

   /* the new output's window opens alone on the outer output WL-2 had */
   to_outer({ "focus", "output", "HEADLESS-2" });
   std::string out;
   ASSERT_EQ(sway_run(sway, { "swaymsg", "create_output" }, 20000, &out), 0) << out;
   outputs_become("WL-1 1024x768\nWL-3 800x600\n");
   EXPECT_GE(wait_scenes(pid), 0) << "the output added was not covered";
   EXPECT_TRUE(process_running(pid)) << read_file(tmp + "/saver.log");
}

/* A change to the outputs while the first scene is being built (the
 * program stopped in the middle of it, the change made and seen done by
 * the compositor, the program let go on): every output then shows its
 * scene at its size, and the program idles: a small share of the
 * processor, and a few sleeps a step at most (a loop that never rests
 * sleeps never, or thousands of times a second when it waits on the
 * compositor each turn; one that draws slower than the pace, as under
 * the sanitizers, at least once a turn). */
struct build_change_case {
   const char *name;
   bool nested;                        /* on the nested sway, whose outputs can go */
   bool outer;                         /* the commands go to the outer sway */
   std::vector<std::vector<std::string>> commands;   /* swaymsg's words, one after another */
   const char *after;                  /* the outputs then, as sway_outputs gives them */
};

static void PrintTo(const build_change_case &c, std::ostream *os)
{
   *os << c.name;
}

class WaylandBackgroundBuildChange : public WaylandBackgroundNested,
                                     public ::testing::WithParamInterface<build_change_case> {
protected:
   void SetUp() override
   {
      if (GetParam().nested)
         WaylandBackgroundNested::SetUp();
      else
         WaylandBackground::SetUp();
   }
};

/* A moire of many circles: long enough a build to change the outputs in. */
static const std::vector<std::string> slow_scene = { "--style", "5", "--moire-steps", "1000000" };

TEST_P(WaylandBackgroundBuildChange, NewSceneAndIdleAfterwards)
{
   const build_change_case c = GetParam();
   std::vector<std::string> args = { "--root" };
   args.insert(args.end(), slow_scene.begin(), slow_scene.end());
   std::map<std::string, rendered_scene> scenes;
   auto scene_of = [&](int w, int h) -> const rendered_scene & {
      std::string key = std::to_string(w) + "x" + std::to_string(h);
      if (!scenes.count(key)) {
         std::string why, dir = make_temp_dir();
         EXPECT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, w, h, dir, { "APPDATA=" + appdata },
                                  &scenes[key], &why, slow_scene)) << why;
         remove_tree(dir);
      }
      return scenes[key];
   };
   /* shows: the step output name shows of its scene, -1 for none */
   auto shows = [&](const std::string &name, std::string *note) {
      int w = 0, h = 0;
      std::vector<uint32_t> px;
      if (!sway_grab(sway, name, &w, &h, &px)) {
         *note = "grim could not read " + name;
         return -1;
      }
      int k = scene_step(scene_of(w, h), px, w, 0, 0);
      *note = name + " " + std::to_string(w) + "x" + std::to_string(h) + " at step " + std::to_string(k);
      return k;
   };
   std::istringstream before(sway_outputs(sway)), after(c.after);
   std::vector<std::string> names_before, names_after;
   for (std::string name, size; before >> name >> size;) {
      names_before.push_back(name);
      scene_of(atoi(size.c_str()), atoi(size.c_str() + size.find('x') + 1));
   }
   for (std::string name, size; after >> name >> size;) {
      names_after.push_back(name);
      scene_of(atoi(size.c_str()), atoi(size.c_str() + size.find('x') + 1));
   }
   ASSERT_EQ(names_before.size(), 2u);

   /* stopped once it has spent half a second building, before any scene shows */
   pid_t pid = start(args);
   long ticks = 0, sleeps;
   ASSERT_TRUE(wait_until([&] { return !process_running(pid) ||
                                       (process_times(pid, &ticks, &sleeps) && ticks >= 50); },
                          DEADLINE_MS)) << "never used half a second of processor time";
   ASSERT_EQ(kill(pid, SIGSTOP), 0) << read_file(tmp + "/saver.log");
   for (const std::string &name : names_before) {
      std::string note;
      ASSERT_LT(shows(name, &note), 0) << "a scene was finished before the change: " << note;
   }

   int code = 0;
   std::string out;
   for (const std::vector<std::string> &command : c.commands) {
      std::vector<std::string> argv = { "swaymsg", "--" };
      argv.insert(argv.end(), command.begin(), command.end());
      if (code == 0)
         code = sway_run(c.outer ? outer : sway, argv, 20000, &out);
   }
   std::string seen;
   bool done = wait_for([&](std::string *s) { return (*s = sway_outputs(sway)) == c.after; },
                        DEADLINE_MS, &seen);
   kill(pid, SIGCONT);
   ASSERT_EQ(code, 0) << out;
   ASSERT_TRUE(done) << "the compositor lists\n" << seen << "instead of\n" << c.after;

   for (const std::string &name : names_after) {
      bool gone = false;
      ASSERT_TRUE(wait_for([&](std::string *note) {
         return shows(name, note) >= 0 || (gone = process_ended(pid, "the program", note));
      }, BUILDS_DEADLINE_MS, &seen) && !gone) << name << " never showed its scene: " << seen << "\n"
                                              << read_file(tmp + "/saver.log");
   }

   idle_reading r;
   ASSERT_TRUE(read_while_cycling(pid, [&](std::string *note) { return shows(names_after[0], note); },
                                  STEPS_A_SECOND, DEADLINE_MS, &r, &seen))
      << "never cycled on: " << seen << "\n" << read_file(tmp + "/saver.log");
   printf("after the change %s: %.1f%% of a core, %ld sleeps over %d steps\n", c.name,
          100 * r.cpu_share, r.sleeps, r.steps);
   RecordProperty("cpu_percent_after", (int)(100 * r.cpu_share + 0.5));
   EXPECT_LT(r.cpu_share, IDLE_SHARE) << "busy after the change";
   EXPECT_GE(r.sleeps, 1) << "never waits";
   EXPECT_LE(r.sleeps, WAKES_A_STEP * r.steps) << "wakes far more often than it steps";
}

INSTANTIATE_TEST_SUITE_P(Changes, WaylandBackgroundBuildChange, ::testing::Values(
   build_change_case{ "output_mode", false, false, { { "output", "HEADLESS-1", "mode", "640x480" } },
                      "HEADLESS-1 640x480\nHEADLESS-2 800x600\n" },
   /* the program, stopped, meets the new output at its size alone */
   build_change_case{ "output_added", false, false,
                      { { "create_output" }, { "output", "HEADLESS-3", "mode", "640x480" } },
                      "HEADLESS-1 1024x768\nHEADLESS-2 800x600\nHEADLESS-3 640x480\n" },
   build_change_case{ "output_removed", true, true, { { "[title=\"wlroots - WL-1\"]", "kill" } },
                      "WL-2 800x600\n" }
), [](const ::testing::TestParamInfo<build_change_case> &info) { return std::string(info.param.name); });

/* A second start while a background runs on these outputs: another one
 * (--root, or settings flags alone) says so in one line and ends with
 * 255, and the first goes on; a window id names another target, an X11
 * window (here without an X display: 1). */
TEST_F(WaylandBackground, ASecondBackgroundOnTheSameOutputsSaysSoAndEnds)
{
   pid_t pid = start();
   int k = wait_scenes(pid);
   ASSERT_GE(k, 0);
   std::vector<std::string> e = sway_env(sway);
   e.push_back("APPDATA=" + appdata);
   e.push_back("DISPLAY=:31999");
   const struct { std::vector<std::string> args; int code; std::string line; } cases[] = {
      { { "--root" }, 255, "lumidaisy: another background already runs on " + sway.socket + "\n" },
      { { "--style", "3" }, 255, "lumidaisy: another background already runs on " + sway.socket + "\n" },
      { { "--window-id", "0x200001" }, 1, "lumidaisy: cannot open the X display\n" },
   };
   for (const auto &c : cases) {
      std::vector<std::string> argv = { LUMIDAISY_BIN };
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      std::string out;
      EXPECT_EQ(run_process(argv, e, DEADLINE_MS, &out), c.code) << c.args[0] << ": " << out;
      EXPECT_EQ(out, c.line) << c.args[0];
   }
   EXPECT_GE(wait_scenes(pid, k), 0) << "the first stopped cycling";
}

/* --backend=x11 keeps the X11 host: without an X display it says so and
 * ends with 1, though the compositor is there. */
TEST_F(WaylandBackground, BackendX11KeepsTheX11Host)
{
   std::vector<std::string> e = sway_env(sway);
   e.push_back("APPDATA=" + appdata);
   e.push_back("DISPLAY=:31999");
   std::string out;
   EXPECT_EQ(run_process({ LUMIDAISY_BIN, "--root", "--backend=x11" }, e, DEADLINE_MS, &out), 1);
   EXPECT_EQ(out, "lumidaisy: cannot open the X display\n");
}
