/* A test on a private headless sway with two outputs, 1024x768 beside
 * 800x600: a temporary folder with an application-data folder (and its
 * "Quillomar Software" folder) for the programs it starts, the render
 * tool's scenes at each size, and at its end every program it started
 * stopped, the compositor stopped and the folder removed. A failed test
 * keeps sway's window tree and the folder's logs as evidence.
 */
#ifndef LUMIDAISY_TEST_SWAY_FIXTURE_H
#define LUMIDAISY_TEST_SWAY_FIXTURE_H

#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/sway.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class SwayTwoOutputs : public ::testing::Test {
protected:
   static constexpr int out1_w = 1024, out1_h = 768, out2_w = 800, out2_h = 600;

   sway_server sway;
   std::string tmp, appdata, data;
   std::vector<pid_t> started;   /* stopped at the end when still running */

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

   /* scene: the render tool's picture at w x h from the default settings,
    * made once per size for the whole test program. */
   const rendered_scene &scene(int w, int h)
   {
      static std::map<std::string, rendered_scene> scenes;
      std::string key = std::to_string(w) + "x" + std::to_string(h);
      auto it = scenes.find(key);
      if (it != scenes.end())
         return it->second;
      rendered_scene s;
      std::string why, dir = make_temp_dir();
      bool ok = render_scene(LUMIDAISY_RENDER_BIN, w, h, dir, { "APPDATA=" + appdata }, &s, &why);
      remove_tree(dir);
      EXPECT_TRUE(ok) << why;
      return scenes[key] = s;
   }

   /* grab_layout: both outputs side by side, as grim reads them, into *px
    * (rows of out1_w + out2_w pixels); false, with what was seen in *seen,
    * when they cannot be read or lie otherwise. */
   bool grab_layout(std::vector<uint32_t> *px, std::string *seen)
   {
      int w, h;
      if (!sway_grab(sway, "", &w, &h, px)) {
         *seen = "grim could not read the outputs";
         return false;
      }
      if (w != out1_w + out2_w || h != out1_h) {
         *seen = "layout of " + std::to_string(w) + "x" + std::to_string(h);
         return false;
      }
      return true;
   }

   /* wait_steps: waits until step (-1: none; what was seen in its
    * argument) gives a step other than other_than while pid runs; that
    * step, or -1, the test failed, at the deadline or as soon as pid has
    * ended. */
   int wait_steps(pid_t pid, int other_than, const std::function<int(std::string *)> &step)
   {
      std::string seen;
      int k = -1;
      bool gone = false;
      bool ok = wait_for([&](std::string *s) {
                            k = step(s);
                            if (k >= 0 && k != other_than)
                               return true;
                            if (k >= 0)
                               *s = "the outputs stay at step " + std::to_string(k);
                            return gone = process_ended(pid, "the program", s);
                         }, 60000, &seen) && !gone;
      EXPECT_TRUE(ok) << "the outputs never showed their scenes in step"
                      << (other_than >= 0 ? " after step " + std::to_string(other_than) : std::string())
                      << ": " << seen << "\n" << read_file(tmp + "/saver.log");
      return ok ? k : -1;
   }
};

#endif
