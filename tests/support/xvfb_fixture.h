/* A test of the program on a private W x H Xvfb, shared by the tests of
 * one suite: a temporary folder with an application-data folder (and its
 * "Quillomar Software" folder) for the programs it starts, the render
 * tool's scene at the screen's size, and at its end every program it
 * started stopped and the folder removed. A failed test keeps the screen,
 * the window list and the programs' output as evidence.
 */
#ifndef LUMIDAISY_TEST_XVFB_FIXTURE_H
#define LUMIDAISY_TEST_XVFB_FIXTURE_H

#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

template <int W, int H>
class XvfbScreen : public ::testing::Test {
protected:
   static xvfb_server server;
   std::string tmp, appdata, data;
   std::vector<pid_t> started;   /* stopped at the end when still running */
   rendered_scene scene;         /* the default settings' scene at W x H */

   static void SetUpTestSuite() { ASSERT_TRUE(xvfb_start(&server, W, H, 24)); }
   static void TearDownTestSuite() { xvfb_stop(&server); }

   void SetUp() override
   {
      tmp = make_temp_dir();
      appdata = tmp + "/appdata";
      data = appdata + "/Quillomar Software";
      mkdir(appdata.c_str(), 0755);
      mkdir(data.c_str(), 0755);
      std::string why;
      ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, W, H, tmp, { "APPDATA=" + appdata }, &scene, &why))
         << why;
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display,
                       { tmp + "/out.txt" });
      }
      for (pid_t pid : started) {
         kill(pid, SIGTERM);
         int code;
         if (!wait_process(pid, 30000, &code))
            kill_process(pid);
      }
      remove_tree(tmp);
   }

   /* start: the program with args (extra environment in env; no runtime
    * folder, so that a full-screen run's lock is its own), its output in
    * tmp/out.txt, on a root window cleared to black first (a run before
    * leaves its last picture there). */
   pid_t start(const std::vector<std::string> &args, const std::vector<std::string> &env = {})
   {
      Display *d = XOpenDisplay(server.display.c_str());
      EXPECT_NE(d, nullptr);
      if (d) {
         XSetWindowBackground(d, DefaultRootWindow(d), BlackPixel(d, DefaultScreen(d)));
         XClearWindow(d, DefaultRootWindow(d));
         XSync(d, False);
         XCloseDisplay(d);
      }
      std::vector<std::string> argv = { LUMIDAISY_BIN };
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<std::string> e = { "DISPLAY=" + server.display, "APPDATA=" + appdata,
                                     "XSCREENSAVER_WINDOW", "XDG_RUNTIME_DIR" };
      e.insert(e.end(), env.begin(), env.end());
      pid_t pid = spawn_process(argv, e, (tmp + "/out.txt").c_str());
      started.push_back(pid);
      return pid;
   }
};

template <int W, int H>
xvfb_server XvfbScreen<W, H>::server;

#endif
