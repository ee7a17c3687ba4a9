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
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>

#define DEADLINE_MS 60000

static const int out1_w = 1024, out1_h = 768, out2_w = 800, out2_h = 600;

class WaylandSaver : public ::testing::Test {
protected:
   sway_server sway;
   std::string tmp, appdata, data;
   std::vector<pid_t> started;
   static std::map<std::string, rendered_scene> *scenes;

   void SetUp() override
   {
      std::string why;
      tmp = make_temp_dir();
      appdata = tmp + "/appdata";
      data = appdata + "/Quillomar Software";
      mkdir(appdata.c_str(), 0755);
      mkdir(data.c_str(), 0755);
      ASSERT_TRUE(sway_start(&sway, { "1024x768", "800x600" }, &why)) << why;
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         std::string tree;
         if (sway.pid > 0 && sway_run(sway, { "swaymsg", "-t", "get_tree" }, 20000, &tree) >= 0)
            write_file(tmp + "/sway-tree.txt", tree);
         std::vector<std::string> files;
         for (const std::string &name : list_folder(tmp))
            if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".log") == 0 ||
                                    name.compare(name.size() - 4, 4, ".txt") == 0))
               files.push_back(tmp + "/" + name);
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), "", files);
      }
      for (pid_t pid : started) {
         int code;
         if (!wait_process(pid, 0, &code))
            kill_process(pid);
      }
      sway_stop(&sway);
      remove_tree(tmp);
   }

   /* scene: the render tool's picture at w x h, made once per size. */
   const rendered_scene &scene(int w, int h)
   {
      std::string key = std::to_string(w) + "x" + std::to_string(h);
      if (!scenes)
         scenes = new std::map<std::string, rendered_scene>;
      auto it = scenes->find(key);
      if (it != scenes->end())
         return it->second;
      rendered_scene s;
      std::string why, dir = make_temp_dir();
      bool ok = render_scene(LUMIDAISY_RENDER_BIN, w, h, dir, { "APPDATA=" + appdata }, &s, &why);
      remove_tree(dir);
      EXPECT_TRUE(ok) << why;
      return (*scenes)[key] = s;
   }

   std::vector<std::string> env(const std::vector<std::string> &extra = {})
   {
      std::vector<std::string> e = sway_env(sway);
      e.push_back("APPDATA=" + appdata);
      e.insert(e.end(), extra.begin(), extra.end());
      return e;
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
      int w, h;
      std::vector<uint32_t> px;
      const rendered_scene &a = scene(out1_w, out1_h), &b = scene(out2_w, out2_h);
      if (!sway_grab(sway, "", &w, &h, &px)) {
         *seen = "grim could not read the outputs";
         return -1;
      }
      if (w != out1_w + out2_w || h != out1_h) {
         *seen = "layout of " + std::to_string(w) + "x" + std::to_string(h);
         return -1;
      }
      int k1 = scene_step(a, px, w, 0, 0), k2 = scene_step(b, px, w, out1_w, 0);
      *seen = "steps " + std::to_string(k1) + " and " + std::to_string(k2);
      return (k1 >= 0 && k1 == k2) ? k1 : -1;
   }

   /* wait_scenes: waits until both outputs show their scenes in step (at
    * a step other than other_than) while pid runs; the step, or -1 at the
    * deadline or as soon as pid has ended. */
   int wait_scenes(pid_t pid, int other_than = -1)
   {
      std::string seen;
      int k = -1;
      bool gone = false;
      bool ok = wait_for([&](std::string *s) {
                            k = layout_step(s);
                            if (k >= 0 && k != other_than)
                               return true;
                            if (k >= 0)
                               *s = "the outputs stay at step " + std::to_string(k);
                            return gone = process_ended(pid, "the program", s);
                         }, DEADLINE_MS, &seen) && !gone;
      EXPECT_TRUE(ok) << "the outputs never showed their scenes in step"
                      << (other_than >= 0 ? " after step " + std::to_string(other_than) : std::string())
                      << ": " << seen << "\n" << read_file(tmp + "/saver.log");
      return ok ? k : -1;
   }

   bool running(pid_t pid)
   {
      int code;
      return !wait_process(pid, 0, &code);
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
};

std::map<std::string, rendered_scene> *WaylandSaver::scenes;

/* With an X display named beside the compositor, /s still runs on
 * Wayland: each output shows its own scene, both in step, and they cycle;
 * no input, no end. */
TEST_F(WaylandSaver, EachOutputShowsItsSceneInStepAndCycles)
{
   pid_t pid = start({ "/s" }, { "DISPLAY=:31999" });
   int first = wait_scenes(pid);
   ASSERT_GE(first, 0);
   ASSERT_GE(wait_scenes(pid, first), 0) << "the palette never moved on from step " << first;
   EXPECT_TRUE(running(pid)) << "ended without input";

   kill(pid, SIGTERM);
   int code;
   ASSERT_TRUE(wait_process(pid, DEADLINE_MS, &code));
   EXPECT_EQ(code, 0);
}

/* A key, a button, scroll and pointer movement each end the run with 0. */
class WaylandInput : public WaylandSaver, public ::testing::WithParamInterface<const char *> {};

TEST_P(WaylandInput, EndsTheRunWithZero)
{
   std::string input = GetParam();
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);
   ASSERT_TRUE(running(pid));

   int code = input == "key" ? press_until_ended(pid, { "a" }) : pointer_until_ended(pid, input.c_str());
   EXPECT_EQ(code, 0) << read_file(tmp + "/saver.log");
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaylandInput, ::testing::Values("key", "click", "scroll", "move"));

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
   EXPECT_TRUE(running(pid));
   EXPECT_EQ(press_until_ended(pid, { "a" }), 0);
}

/* F12 ends the run and saves the picture: both scenes where their outputs
 * are, in one file. */
TEST_F(WaylandSaver, F12SavesThePicture)
{
   pid_t pid = start();
   ASSERT_GE(wait_scenes(pid), 0);
   EXPECT_EQ(press_until_ended(pid, { "-k", "F12" }), 0);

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
TEST_F(WaylandSaver, OnlyOneRunAtATime)
{
   pid_t first = start();
   ASSERT_GE(wait_scenes(first), 0);
   int code = -1;
   pid_t second = start();
   ASSERT_TRUE(wait_process(second, DEADLINE_MS, &code));
   EXPECT_EQ(code, 255);
   EXPECT_TRUE(running(first));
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
