/* Full-screen on several monitors: which parts of the screen get a scene
 * of their own, and end to end, a nested X server with two heads side by
 * side (Xephyr inside Xvfb) and Xvfb's own mirrored heads, the screen read
 * back and compared with the render tool's pictures at each head's size.
 */
#include "app/monitors.h"
#include "tests/support/bmp8.h"
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* ---- the regions ---- */

struct regions_case {
   const char *what;
   int w, h;
   std::vector<RECT> monitors;
   std::vector<RECT> regions;
};

bool operator==(const RECT &a, const RECT &b)
{
   return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

const regions_case regions_cases[] = {
   { "none", 800, 600, {}, {} },
   { "one", 800, 600, { { 0, 0, 800, 600 } }, { { 0, 0, 800, 600 } } },
   { "side by side", 1824, 768, { { 0, 0, 800, 600 }, { 800, 0, 1824, 768 } },
     { { 0, 0, 800, 600 }, { 800, 0, 1824, 768 } } },
   { "mirrored, the larger kept", 1024, 768, { { 0, 0, 800, 600 }, { 0, 0, 1024, 768 } },
     { { 0, 0, 1024, 768 } } },
   { "touching edges do not overlap", 200, 100, { { 0, 0, 100, 100 }, { 100, 0, 200, 100 } },
     { { 0, 0, 100, 100 }, { 100, 0, 200, 100 } } },
   { "overlap through a third", 300, 100,
     { { 0, 0, 100, 100 }, { 180, 0, 300, 100 }, { 90, 0, 190, 100 } },
     { { 180, 0, 300, 100 } } },
   { "cut to the screen", 1000, 500, { { -50, -20, 400, 500 }, { 400, 0, 1200, 600 } },
     { { 0, 0, 400, 500 }, { 400, 0, 1000, 500 } } },
   { "off the screen dropped", 500, 500, { { 600, 0, 900, 300 }, { 0, 0, 500, 500 } },
     { { 0, 0, 500, 500 } } },
};

class Regions : public ::testing::TestWithParam<regions_case> {};

TEST_P(Regions, OnePerMonitorOrMirroredGroup)
{
   const regions_case &c = GetParam();
   RECT out[SCENE_REGIONS_MAX];
   int n = scene_regions(c.monitors.data(), (int)c.monitors.size(), c.w, c.h, out);

   ASSERT_EQ(n, (int)c.regions.size()) << c.what;
   for (int i = 0; i < n; i++)
      EXPECT_TRUE(out[i] == c.regions[i]) << c.what << ": region " << i << " is "
                                          << out[i].left << "," << out[i].top << " "
                                          << out[i].right << "," << out[i].bottom;
}

INSTANTIATE_TEST_SUITE_P(Table, Regions, ::testing::ValuesIn(regions_cases));

/* ---- end to end ---- */

struct head {
   int x, y, w, h;
   picture pic;
   std::string raw_palette;
};

class MonitorsEndToEnd : public ::testing::Test {
protected:
   std::string tmp, appdata;
   std::vector<pid_t> started;
   std::vector<xvfb_server> servers;

   void SetUp() override
   {
      tmp = make_temp_dir();
      appdata = tmp + "/appdata";
      mkdir(appdata.c_str(), 0755);
      std::string data = appdata + "/Quillomar Software";
      mkdir(data.c_str(), 0755);
      write_file(data + "/Lumidaisy.ini", "[settings]\nstyle = 0\nimage = 1\n");
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         printf("saver output:\n%s\n", read_file(tmp + "/saver.log").c_str());
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(),
                       servers.empty() ? "" : servers.back().display, { tmp + "/saver.log" });
      }
      for (pid_t pid : started)
         kill_process(pid);
      for (auto it = servers.rbegin(); it != servers.rend(); ++it)
         xvfb_stop(&*it);
      remove_tree(tmp);
   }

   bool start_server(const std::vector<std::string> &args, const std::string &host,
                     std::string *display)
   {
      xvfb_server s;
      if (!x_server_start(&s, args, host))
         return false;
      servers.push_back(s);
      *display = s.display;
      return true;
   }

   int xdo(const std::string &display, const std::vector<std::string> &args)
   {
      return xdotool_run(display, args);
   }

   /* render:
    *  The render tool's scene and raw palette at the head's size.
    */
   void render(head *hd)
   {
      std::string out;
      std::string size = std::to_string(hd->w) + "x" + std::to_string(hd->h);
      std::string bmp = tmp + "/" + size + ".bmp", pal = tmp + "/" + size + ".pal";
      int code = run_process({ LUMIDAISY_RENDER_BIN, "--size", size, "--palette-out", pal, bmp },
                             { "APPDATA=" + appdata }, 600000, &out);
      ASSERT_EQ(code, 0) << "the render tool: " << out;
      ASSERT_TRUE(read_bmp8(bmp, &hd->pic));
      hd->raw_palette = read_file(pal);
      ASSERT_EQ(hd->raw_palette.size(), 1024u);
   }

   /* shows_at:
    *  Whether the head's part of the screen (grabbed as px) shows its scene
    *  after k cycling steps.
    */
   static bool shows_at(const head &hd, const std::vector<uint32_t> &px, int k)
   {
      const unsigned char *raw = (const unsigned char *)hd.raw_palette.data();
      for (size_t i = 0; i < px.size(); i++)
         if (px[i] != x_shown_colour(raw + 4 * ((hd.pic.index[i] + k) & 255)))
            return false;
      return true;
   }

   /* What the last common_step saw, for the failure message. */
   std::string seen;

   /* common_step:
    *  Polls the screen until every head shows its own scene through one
    *  and the same rotation k other than other_than, which it returns; -1
    *  (what was seen in seen) after a minute, or at once when saver ends.
    */
   int common_step(const std::string &display, const std::vector<head> &heads, pid_t saver,
                   int other_than = -1)
   {
      int found = -1;
      bool ended = false;
      bool shown = wait_for([&](std::string *note) {
                               /* one grab of all heads at once: grabbed one by one
                                * they would show different steps of the cycle */
                               int right = 0, bottom = 0;
                               for (const head &hd : heads) {
                                  right = std::max(right, hd.x + hd.w);
                                  bottom = std::max(bottom, hd.y + hd.h);
                               }
                               std::vector<uint32_t> all;
                               bool grabbed = x_grab(display, 0, 0, 0, right, bottom, &all);
                               std::vector<std::vector<uint32_t>> grabs(heads.size());
                               for (size_t i = 0; i < heads.size() && grabbed; i++)
                                  for (int y = 0; y < heads[i].h; y++) {
                                     const uint32_t *row = &all[(size_t)(heads[i].y + y) * right + heads[i].x];
                                     grabs[i].insert(grabs[i].end(), row, row + heads[i].w);
                                  }
                               found = -1;
                               for (int k = 0; grabbed && k < 256 && found < 0; k++) {
                                  bool all = true;
                                  for (size_t i = 0; i < heads.size() && all; i++)
                                     all = shows_at(heads[i], grabs[i], k);
                                  if (all)
                                     found = k;
                               }
                               if (found >= 0 && found != other_than)
                                  return true;
                               if (process_ended(saver, "the saver", note))
                                  return ended = true;
                               *note = !grabbed ? "the screen cannot be read"
                                       : found < 0 ? "the heads show no common step of their scenes"
                                                   : "the heads stay at step " + std::to_string(found);
                               return false;
                            }, 60000, &seen);
      return shown && !ended ? found : -1;
   }

   pid_t start_saver(const std::string &display)
   {
      pid_t pid = spawn_process({ LUMIDAISY_BIN, "/s" },
                                { "DISPLAY=" + display, "APPDATA=" + appdata },
                                (tmp + "/saver.log").c_str());
      started.push_back(pid);
      return pid;
   }
};

/* Two heads side by side: each shows the scene at its own size, centred on
 * itself with the peace symbol whole, both cycling through one palette. */
TEST_F(MonitorsEndToEnd, TwoHeadsSideBySideEachShowTheirOwnScene)
{
   std::string host, nested;
   ASSERT_TRUE(start_server({ "Xvfb", "-screen", "0", "1900x800x24", "-nolisten", "tcp", "-noreset" },
                            "", &host));
   ASSERT_TRUE(start_server({ "Xephyr", "+xinerama", "-screen", "800x600+0+0", "-screen",
                              "1024x768+800+0", "-nolisten", "tcp", "-noreset" },
                            host, &nested))
      << "Xephyr did not start";
   /* the host's pointer away from the nested server's windows, so that it
    * sends the saver no motion of its own */
   xdo(host, { "mousemove", "1890", "790" });

   std::vector<head> heads = { { 0, 0, 800, 600, {}, {} }, { 800, 0, 1024, 768, {}, {} } };
   for (head &hd : heads) {
      render(&hd);
      if (HasFatalFailure())
         return;
   }

   pid_t pid = start_saver(nested);
   int k = common_step(nested, heads, pid);
   ASSERT_GE(k, 0) << "the heads never showed their own scenes in step: " << seen;
   int later = common_step(nested, heads, pid, k);
   EXPECT_GE(later, 0) << "the heads fell out of step or the palette did not move on: " << seen;
   EXPECT_NE(later, k) << "the palette did not move on";
   int code;
   EXPECT_FALSE(wait_process(pid, 200, &code)) << "ended without input";
}

/* Xvfb's own Xinerama puts every head at 0,0: mirrored heads of one size
 * show exactly the one-monitor picture. */
TEST_F(MonitorsEndToEnd, MirroredHeadsShowTheOneMonitorPicture)
{
   std::string display;
   ASSERT_TRUE(start_server({ "Xvfb", "+xinerama", "-screen", "0", "640x480x24", "-screen", "1",
                              "640x480x24", "-nolisten", "tcp", "-noreset" },
                            "", &display));
   xdo(display, { "mousemove", "100", "100" });

   std::vector<head> heads = { { 0, 0, 640, 480, {}, {} } };
   render(&heads[0]);
   if (HasFatalFailure())
      return;
   pid_t pid = start_saver(display);
   EXPECT_GE(common_step(display, heads, pid), 0) << "the screen never showed the one-monitor picture: "
                                                  << seen;
}

}  // namespace
