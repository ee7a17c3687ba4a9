/* The full-screen saver on a compositor without the layer shell: headless
 * weston, where it covers the output with a fullscreen window. Weston's
 * headless seat has no input devices, so only signals end it here.
 */
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/wait.h"
#include "tests/support/weston.h"

#include <gtest/gtest.h>
#include <signal.h>

#define DEADLINE_MS 60000

TEST(WaylandWeston, FullscreenWindowShowsTheSceneAndCycles)
{
   const int w = 1024, h = 768;
   weston_server weston;
   std::string why, tmp = make_temp_dir(), appdata = tmp + "/appdata";
   ASSERT_TRUE(weston_start(&weston, w, h, &why)) << why;

   rendered_scene s;
   ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, w, h, tmp, { "APPDATA=" + appdata }, &s, &why)) << why;

   std::vector<std::string> env = weston_env(weston);
   env.push_back("APPDATA=" + appdata);
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "/s" }, env, (tmp + "/saver.log").c_str());

   /* step: the palette step the output shows, -1 for none */
   auto step = [&](std::string *seen) {
      int gw, gh;
      std::vector<uint32_t> px;
      if (!weston_grab(weston, &gw, &gh, &px)) {
         *seen = "no screenshot";
         return -1;
      }
      if (gw != w || gh != h) {
         *seen = "screenshot of " + std::to_string(gw) + "x" + std::to_string(gh);
         return -1;
      }
      int k = scene_step(s, px, w, 0, 0);
      *seen = "step " + std::to_string(k);
      return k;
   };

   /* gone: the saver has ended; a wait for what it should show then
    * gives up at once */
   bool gone = false;
   auto ended = [&](std::string *note) { return gone = process_ended(pid, "the saver", note); };

   std::string seen;
   int first = -1, later = -1;
   EXPECT_TRUE(wait_for([&](std::string *n) { return (first = step(n)) >= 0 || ended(n); }, DEADLINE_MS,
                        &seen) && !gone)
      << "the output never showed the scene: " << seen << "\n" << read_file(tmp + "/saver.log");
   if (first >= 0 && !gone) {
      EXPECT_TRUE(wait_for([&](std::string *n) {
         later = step(n);
         return (later >= 0 && later != first) || ended(n);
      }, DEADLINE_MS, &seen) && !gone) << "the palette never moved on from step " << first << ": " << seen;
   }

   int code = -1;
   EXPECT_FALSE(wait_process(pid, 0, &code)) << "ended on its own with " << code;
   kill(pid, SIGTERM);
   if (!wait_process(pid, DEADLINE_MS, &code))
      kill_process(pid);
   EXPECT_EQ(code, 0);

   weston_stop(&weston);
   remove_tree(tmp);
}

/* The background needs the layer shell, which weston lacks: --root says so
 * in one line and ends with 1. */
TEST(WaylandWeston, BackgroundWithoutTheLayerShellEndsWithOne)
{
   weston_server weston;
   std::string why, tmp = make_temp_dir();
   ASSERT_TRUE(weston_start(&weston, 640, 480, &why)) << why;

   std::vector<std::string> env = weston_env(weston);
   env.push_back("APPDATA=" + tmp);
   std::string out;
   int code = run_process({ LUMIDAISY_BIN, "--root" }, env, DEADLINE_MS, &out);
   std::string socket;
   for (const std::string &e : env)
      if (e.compare(0, 16, "WAYLAND_DISPLAY=") == 0)
         socket = e.substr(16);
   EXPECT_EQ(code, 1);
   EXPECT_EQ(out, "lumidaisy: the Wayland compositor at " + weston.runtime + "/" + socket +
                  " offers no layer shell (zwlr_layer_shell_v1) to draw the background on\n");

   weston_stop(&weston);
   remove_tree(tmp);
}
