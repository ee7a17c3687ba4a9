/* Host mode in the windows it meets: what it sends the server (under
 * valgrind) in a window whose rows need padding, and the visuals and window
 * kinds it can or cannot draw into.
 */
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

bool have_program(const char *name)
{
   std::string out;
   return run_process({ "sh", "-c", std::string("command -v ") + name }, {}, 10000, &out) == 0;
}

/* The root window's (or win's) pixels as the colours they show, 0xRRGGBB,
 * through the default colormap. */
bool grab_shown(const std::string &display, Window win, int w, int h, std::vector<uint32_t> *shown)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   XImage *img = XGetImage(d, win ? win : DefaultRootWindow(d), 0, 0, (unsigned)w, (unsigned)h,
                           AllPlanes, ZPixmap);
   if (!img) {
      XCloseDisplay(d);
      return false;
   }
   std::vector<unsigned long> raw((size_t)w * h);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         raw[(size_t)y * w + x] = XGetPixel(img, x, y);
   XDestroyImage(img);
   std::vector<unsigned long> distinct(raw);
   std::sort(distinct.begin(), distinct.end());
   distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
   std::vector<XColor> colours(distinct.size());
   for (size_t i = 0; i < distinct.size(); i++)
      colours[i].pixel = distinct[i];
   XQueryColors(d, DefaultColormap(d, DefaultScreen(d)), colours.data(), (int)colours.size());
   shown->resize(raw.size());
   for (size_t i = 0; i < raw.size(); i++) {
      size_t at = std::lower_bound(distinct.begin(), distinct.end(), raw[i]) - distinct.begin();
      (*shown)[i] = (uint32_t)(colours[at].red >> 8) << 16 | (uint32_t)(colours[at].green >> 8) << 8 |
                    (colours[at].blue >> 8);
   }
   XCloseDisplay(d);
   return true;
}

size_t distinct_colours(std::vector<uint32_t> px)
{
   std::sort(px.begin(), px.end());
   return (size_t)(std::unique(px.begin(), px.end()) - px.begin());
}

/* ---- Nothing uninitialised reaches the server --------------------------- */

struct padded_case {
   const char *name;
   int depth;
   bool shared_memory;   /* the server offers MIT-SHM */
};

class PaddedRows : public ::testing::TestWithParam<padded_case> {};

TEST_P(PaddedRows, ValgrindFindsNoUninitialisedBytes)
{
   if (!have_program("valgrind"))
      GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh installs it)";
   const padded_case &c = GetParam();
   std::vector<std::string> args = { "Xvfb", "-screen", "0", "640x480x" + std::to_string(c.depth),
                                     "-nolisten", "tcp", "-noreset" };
   if (!c.shared_memory) {
      args.push_back("-extension");
      args.push_back("MIT-SHM");
   }
   xvfb_server server{};
   ASSERT_TRUE(x_server_start(&server, args));
   std::string tmp = make_temp_dir(), log = tmp + "/valgrind.txt";

   /* 321 pixels a row: no depth's rows end on a 4-byte boundary */
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 321, 200, 0, 0, 0);
   XMapWindow(d, win);
   XSync(d, False);
   char id[32];
   snprintf(id, sizeof(id), "0x%lx", (unsigned long)win);

   /* without valgrind's own suppressions, which hide uninitialised bytes
    * in everything libX11 writes */
   pid_t pid = spawn_process({ "valgrind", "--default-suppressions=no", "--log-file=" + log, LUMIDAISY_BIN, "--window-id", id },
                             { "DISPLAY=" + server.display, "APPDATA=" + tmp },
                             (tmp + "/out.txt").c_str());
   std::string seen;
   bool drawn = wait_for([&](std::string *note) {
      std::vector<uint32_t> px;
      if (!grab_shown(server.display, win, 321, 200, &px))
         return false;
      *note = std::to_string(distinct_colours(px)) + " colours";
      return distinct_colours(px) >= 8;
   }, 300000, &seen);
   EXPECT_TRUE(drawn) << "the picture never showed (" << seen << "): " << read_file(tmp + "/out.txt");

   kill(pid, SIGTERM);
   int code = -1;
   EXPECT_TRUE(wait_process(pid, 120000, &code));
   EXPECT_EQ(code, 0) << read_file(tmp + "/out.txt");
   std::string report = read_file(log);
   EXPECT_NE(report.find("ERROR SUMMARY"), std::string::npos) << "valgrind did not finish: " << report;
   EXPECT_EQ(report.find("uninitialised"), std::string::npos) << report;

   XCloseDisplay(d);
   xvfb_stop(&server);
   remove_tree(tmp);
}

const padded_case padded_cases[] = {
   { "ColourCells8bit", 8, true },
   { "Image16bitWithoutSharedMemory", 16, false },
};

INSTANTIATE_TEST_SUITE_P(Depths, PaddedRows, ::testing::ValuesIn(padded_cases),
                         [](const ::testing::TestParamInfo<padded_case> &i) { return std::string(i.param.name); });

}  // namespace
