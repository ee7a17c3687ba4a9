/* Host mode in the windows it meets: what it sends the server (under
 * valgrind) in a window whose rows need padding, and the visuals and window
 * kinds it can or cannot draw into.
 */
#include "app/clock_phase.h"
#include "app/host.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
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
   // The shell's built-in command -v finds the program on PATH and exits 0 only if it does, so any
   // other exit code, or a run that times out after 10 seconds, counts as the program being
   // absent.
   return run_process({ "sh", "-c", std::string("command -v ") + name }, {}, 10000, &out) == 0;
}

/* The root window's (or win's) pixels as the colours they show, 0xRRGGBB,
 * through the window's colormap. */
bool grab_shown(const std::string &display, Window win, int w, int h, std::vector<uint32_t> *shown)
{
   // Each call opens a connection of its own and closes it on every return path, so the grab does
   // not depend on the caller's connection or its pending requests.
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   // A win of 0 stands for the root window, both here and for the colormap lookup below.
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
   // Sorting and de-duplicating the pixel values lets XQueryColors ask once per distinct pixel
   // rather than once per pixel.
   std::vector<unsigned long> distinct(raw);
   std::sort(distinct.begin(), distinct.end());
   distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
   std::vector<XColor> colours(distinct.size());
   for (size_t i = 0; i < distinct.size(); i++)
      colours[i].pixel = distinct[i];
   XWindowAttributes attr;
   XGetWindowAttributes(d, win ? win : DefaultRootWindow(d), &attr);
   // The colours come from the window's own colormap, so a window with a colormap other than the
   // default is still read correctly.
   XQueryColors(d, attr.colormap, colours.data(), (int)colours.size());
   shown->resize(raw.size());
   for (size_t i = 0; i < raw.size(); i++) {
      // Every raw value is in distinct, so lower_bound lands exactly on its entry and at indexes
      // the queried colour.
      size_t at = std::lower_bound(distinct.begin(), distinct.end(), raw[i]) - distinct.begin();
      (*shown)[i] = (uint32_t)(colours[at].red >> 8) << 16 | (uint32_t)(colours[at].green >> 8) << 8 |
                    (colours[at].blue >> 8);
   }
   XCloseDisplay(d);
   return true;
}

// The vector is taken by value, so sorting it here leaves the caller's pixel order alone; the
// result is the number of unique values.
size_t distinct_colours(std::vector<uint32_t> px)
{
   std::sort(px.begin(), px.end());
   return (size_t)(std::unique(px.begin(), px.end()) - px.begin());
}

/* ---- Nothing uninitialised reaches the server --------------------------- */

struct padded_case {
   const char *name;
   int depth;
   // When false, the server is started without MIT-SHM, so every image has to travel through the
   // protocol.
   bool shared_memory;   /* the server offers MIT-SHM */
};

class PaddedRows : public ::testing::TestWithParam<padded_case> {};

// Runs the program under valgrind in a window whose rows end short of a 4-byte boundary, and
// requires valgrind's report to mention no uninitialised bytes.
TEST_P(PaddedRows, ValgrindFindsNoUninitialisedBytes)
{
#ifdef LUMIDAISY_SANITIZED
   GTEST_SKIP() << "valgrind cannot run a program built with the sanitizers";
#endif
   if (!have_program("valgrind"))
      GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh installs it)";
   const padded_case &c = GetParam();
   // The case's depth sets the depth of the server's only screen.
   std::vector<std::string> args = { "Xvfb", "-screen", "0", "640x480x" + std::to_string(c.depth),
                                     "-nolisten", "tcp", "-noreset" };
   if (!c.shared_memory) {
      // Xvfb's -extension option turns the named extension off.
      args.push_back("-extension");
      args.push_back("MIT-SHM");
   }
   xvfb_server server{};
   ASSERT_TRUE(x_server_start(&server, args));
   std::string tmp = make_temp_dir(), log = tmp + "/valgrind.txt";

   /* 321 pixels a row: no depth's rows end on a 4-byte boundary */
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   // At 8 bits a 321-pixel row is 321 bytes and at 16 bits it is 642 bytes; neither is a multiple
   // of 4, so every row carries padding.
   Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 321, 200, 0, 0, 0);
   XMapWindow(d, win);
   XSync(d, False);
   char id[32];
   // The window id is passed in hex, the form --window-id is given here.
   snprintf(id, sizeof(id), "0x%lx", (unsigned long)win);

   /* without valgrind's own suppressions, which hide uninitialised bytes
    * in everything libX11 writes */
   pid_t pid = spawn_process({ "valgrind", "--default-suppressions=no", "--log-file=" + log, LUMIDAISY_BIN, "--window-id", id },
                             { "DISPLAY=" + server.display, "APPDATA=" + tmp },
                             (tmp + "/out.txt").c_str());
   std::string seen;
   bool gone = false;
   // The picture counts as drawn once the window shows at least 8 distinct colours; if the program
   // ends first, gone records that, and the wait stops without a drawing.
   bool drawn = wait_for([&](std::string *note) {
      std::vector<uint32_t> px;
      if (grab_shown(server.display, win, 321, 200, &px)) {
         *note = std::to_string(distinct_colours(px)) + " colours";
         if (distinct_colours(px) >= 8)
            return true;
      }
      return gone = process_ended(pid, "valgrind", note);
   }, 300000, &seen) && !gone;
   EXPECT_TRUE(drawn) << "the picture never showed (" << seen << "): " << read_file(tmp + "/out.txt");

   // The program is expected to end with exit code 0 on SIGTERM; the two-minute wait again allows
   // for valgrind.
   kill(pid, SIGTERM);
   int code = -1;
   EXPECT_TRUE(wait_process(pid, 120000, &code));
   EXPECT_EQ(code, 0) << read_file(tmp + "/out.txt");
   std::string report = read_file(log);
   // ERROR SUMMARY shows that valgrind got as far as writing its closing report, so the check
   // below is not passed by a report that was cut short.
   EXPECT_NE(report.find("ERROR SUMMARY"), std::string::npos) << "valgrind did not finish: " << report;
   EXPECT_EQ(report.find("uninitialised"), std::string::npos) << report;

   XCloseDisplay(d);
   xvfb_stop(&server);
   remove_tree(tmp);
}

// One case per combination: 8 bits with MIT-SHM offered, and 16 bits with MIT-SHM turned off.
const padded_case padded_cases[] = {
   { "ColourCells8bit", 8, true },
   { "Image16bitWithoutSharedMemory", 16, false },
};

INSTANTIATE_TEST_SUITE_P(Depths, PaddedRows, ::testing::ValuesIn(padded_cases),
                         [](const ::testing::TestParamInfo<padded_case> &i) { return std::string(i.param.name); });

/* ---- Visuals and windows ------------------------------------------------ */

enum { ON_ROOT, ON_ROOT_FULL_COLORMAP, ON_INPUT_ONLY };

struct visual_case {
   const char *name;
   int depth;
   int visual_class;   /* Xvfb's -cc: the default visual's class */
   int where;          /* ON_* */
   // When false, the program must exit with code 1, print exactly one line and leave the screen
   // untouched.
   bool draws;         /* shows the scene; else exits 1 with one line */
   bool grey;          /* every colour shown is a grey */
   // Checked only when draws is false; the drawing cases leave it empty.
   const char *named;  /* what the one line names */
};

/* The pixels of each palette index all show one colour, and the picture
 * shows at least min_colours colours (grey ones only, when grey). */
bool shows_scene(const rendered_scene &s, const std::vector<uint32_t> &shown, size_t min_colours,
                 bool grey, std::string *note)
{
   // One slot per palette index; -1 means no pixel of that index has been seen yet, a value that
   // no 24-bit colour can take.
   std::vector<int64_t> of_index(256, -1);
   for (size_t i = 0; i < shown.size(); i++) {
      // s.index holds one palette index per pixel, in the same row-major order as shown.
      int64_t &c = of_index[s.index[i]];
      if (c < 0)
         c = shown[i];
      else if (c != shown[i]) {
         *note = "index " + std::to_string(s.index[i]) + " shows two colours";
         return false;
      }
      // A grey has equal red, green and blue bytes; any other colour fails the grey cases.
      uint32_t r = shown[i] >> 16, g = (shown[i] >> 8) & 0xFF, b = shown[i] & 0xFF;
      if (grey && (r != g || g != b)) {
         *note = "a colour that is not grey";
         return false;
      }
   }
   *note = std::to_string(distinct_colours(shown)) + " colours";
   return distinct_colours(shown) >= min_colours;
}

class Visuals : public ::testing::TestWithParam<visual_case> {};

// Starts a server whose default visual is the case's class, then either requires a cycling scene
// on the root window or a single-line refusal that names the visual or window kind and draws
// nothing.
TEST_P(Visuals, DrawsWhereSoundElseSaysWhichVisual)
{
   const visual_case &c = GetParam();
   const int w = 320, h = 240;
   xvfb_server server{};
   ASSERT_TRUE(x_server_start(&server, { "Xvfb", "-screen", "0",
                                         std::to_string(w) + "x" + std::to_string(h) + "x" +
                                            std::to_string(c.depth),
                                         "-cc", std::to_string(c.visual_class),
                                         "-nolisten", "tcp", "-noreset" }));
   std::string tmp = make_temp_dir(), why;
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   // The last entry stays the bare name unless the InputOnly case below replaces it with the id of
   // its window.
   std::vector<std::string> env = { "DISPLAY=" + server.display, "APPDATA=" + tmp, "XSCREENSAVER_WINDOW" };
   if (c.where == ON_ROOT_FULL_COLORMAP) {
      unsigned long cells[256];
      // Allocates as many cells as it can until even a single cell fails, leaving the default
      // colormap with no free cell; the cells stay taken while d is open, which is until the end
      // of the test.
      for (unsigned n = 256; n >= 1;)
         if (!XAllocColorCells(d, DefaultColormap(d, DefaultScreen(d)), False, NULL, 0, cells, n))
            n--;
      XSync(d, False);
   }
   if (c.where == ON_INPUT_ONLY) {
      XSetWindowAttributes attr{};
      // An InputOnly window has no pixels, so the program cannot draw into it; the window's id
      // reaches the program through XSCREENSAVER_WINDOW.
      Window win = XCreateWindow(d, DefaultRootWindow(d), 0, 0, w, h, 0, 0, InputOnly,
                                 CopyFromParent, 0, &attr);
      XMapWindow(d, win);
      XSync(d, False);
      // Replaces the last entry, the bare XSCREENSAVER_WINDOW, with the window's id in hex.
      env.back() = "XSCREENSAVER_WINDOW=0x" + [&] { char b[32]; snprintf(b, sizeof(b), "%lx", win); return std::string(b); }();
   }

   if (!c.draws) {
      std::string out;
      EXPECT_EQ(run_process({ LUMIDAISY_BIN, "--root" }, env, 60000, &out), 1) << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
      EXPECT_NE(out.find(c.named), std::string::npos) << out;
      std::vector<uint32_t> px;
      ASSERT_TRUE(grab_shown(server.display, 0, w, h, &px));
      // The grab goes to the root window; a single colour there means nothing reached the screen.
      EXPECT_EQ(distinct_colours(px), 1u) << "something was drawn";
   }
   else {
      rendered_scene s;
      // The reference scene is rendered at the screen's size, so its palette indexes line up pixel
      // for pixel with the root grab.
      ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, w, h, tmp, { "APPDATA=" + tmp }, &s, &why)) << why;
      pid_t pid = spawn_process({ LUMIDAISY_BIN, "--root" }, env, (tmp + "/out.txt").c_str());
      std::vector<uint32_t> first, later;
      std::string seen;
      bool gone = false;
      // At least 8 colours are required, and in the grey cases every one of them must be a grey.
      bool drawn = wait_for([&](std::string *note) {
         return (grab_shown(server.display, 0, w, h, &first) && shows_scene(s, first, 8, c.grey, note)) ||
                (gone = process_ended(pid, "the program", note));
      }, 60000, &seen) && !gone;
      EXPECT_TRUE(drawn) << "no scene (" << seen << "): " << read_file(tmp + "/out.txt");
      // A later grab that still matches the scene but differs from the first one shows that the
      // colours cycle; when drawn is false, this wait is skipped.
      EXPECT_TRUE(drawn && wait_for([&](std::string *note) {
         return (grab_shown(server.display, 0, w, h, &later) && shows_scene(s, later, 8, c.grey, note) &&
                 later != first) || (gone = process_ended(pid, "the program", note));
      }, 30000, &seen) && !gone) << "the colours do not cycle (" << seen << ")";
      kill(pid, SIGTERM);
      int code = -1;
      EXPECT_TRUE(wait_process(pid, 30000, &code));
      EXPECT_EQ(code, 0) << read_file(tmp + "/out.txt");
   }
   XCloseDisplay(d);
   xvfb_stop(&server);
   remove_tree(tmp);
}

// The third number is X's visual class constant: 0 StaticGray, 2 StaticColor, 3 PseudoColor, 4
// TrueColor, 5 DirectColor.
const visual_case visual_cases[] = {
   { "StaticGray", 8, 0, ON_ROOT, true, true, "" },
   { "StaticColor", 8, 2, ON_ROOT, true, false, "" },
   { "DirectColor", 8, 5, ON_ROOT, true, false, "" },
   { "PseudoColorWithNoFreeCell", 8, 3, ON_ROOT_FULL_COLORMAP, false, false, "8-bit PseudoColor" },
   { "InputOnlyWindow", 24, 4, ON_INPUT_ONLY, false, false, "InputOnly" },
};

INSTANTIATE_TEST_SUITE_P(Cases, Visuals, ::testing::ValuesIn(visual_cases),
                         [](const ::testing::TestParamInfo<visual_case> &i) { return std::string(i.param.name); });

/* ---- Nothing drawn while nobody can see it ------------------------------ */

long long wall_ms(void)
{
   using namespace std::chrono;
   // Milliseconds since the epoch, the clock that host_phase is given here to find the phase the
   // window should show.
   return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/* The window's raw pixels, and the colours its distinct pixels (the
 * saver's colour cells) hold at this moment. */
bool window_pixels(Display *d, Window win, int w, int h, std::vector<unsigned long> *raw)
{
   // Only the sorted distinct pixel values are kept in raw, one per colour cell the window uses.
   XImage *img = XGetImage(d, win, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
   if (!img)
      return false;
   raw->resize((size_t)w * h);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
         (*raw)[(size_t)y * w + x] = XGetPixel(img, x, y);
   XDestroyImage(img);
   std::sort(raw->begin(), raw->end());
   raw->erase(std::unique(raw->begin(), raw->end()), raw->end());
   return true;
}

// Returns red, green and blue for each cell in turn, at the full 16 bits, so that two calls can be
// compared for any change in the colormap.
std::vector<unsigned short> cell_colours(Display *d, Colormap map, const std::vector<unsigned long> &cells)
{
   std::vector<XColor> c(cells.size());
   for (size_t i = 0; i < cells.size(); i++)
      c[i].pixel = cells[i];
   XQueryColors(d, map, c.data(), (int)c.size());
   std::vector<unsigned short> rgb;
   for (const XColor &x : c) {
      rgb.push_back(x.red);
      rgb.push_back(x.green);
      rgb.push_back(x.blue);
   }
   return rgb;
}

struct hidden_case {
   const char *name;
   // When false, the window stays mapped but a screen-sized window is raised over it.
   bool unmapped;   /* else covered whole by another window */
};

class Unseen : public ::testing::TestWithParam<hidden_case> {};

/* On a colormap the saver's cycling is visible to anyone as its cells
 * changing, also while its window cannot be seen: so they must hold still
 * while the clock moves on by many steps; seen again, the window shows the
 * scene at the clock's phase of that moment, not where it stopped. */
TEST_P(Unseen, NothingChangesWhileUnseenAndTheClockPhaseAfter)
{
   const hidden_case &c = GetParam();
   const int w = 200, h = 150;
   xvfb_server server{};
   // At 8 bits the default visual has a colormap, so the saver's cycling shows as changes to its
   // cells.
   ASSERT_TRUE(xvfb_start(&server, 320, 240, 8));
   std::string tmp = make_temp_dir(), why, seen;
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   /* a colormap of its own: 256 free cells, one for each palette index */
   Colormap map = XCreateColormap(d, DefaultRootWindow(d), DefaultVisual(d, DefaultScreen(d)), AllocNone);
   XSetWindowAttributes attr{};
   attr.colormap = map;
   Window win = XCreateWindow(d, DefaultRootWindow(d), 10, 10, w, h, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWColormap, &attr);
   XMapWindow(d, win);
   XSync(d, False);
   char id[32];
   snprintf(id, sizeof(id), "0x%lx", (unsigned long)win);
   rendered_scene s;
   ASSERT_TRUE(render_scene(LUMIDAISY_RENDER_BIN, w, h, tmp, { "APPDATA=" + tmp }, &s, &why)) << why;
   pid_t pid = spawn_process({ LUMIDAISY_BIN, "--window-id", id },
                             { "DISPLAY=" + server.display, "APPDATA=" + tmp },
                             (tmp + "/out.txt").c_str());

   auto step_shown = [&]() {
      std::vector<uint32_t> px;
      // -1 when the grab fails or when no step of the reference scene matches the window.
      return grab_shown(server.display, win, w, h, &px) ? scene_step(s, px, w, 0, 0) : -1;
   };
   bool gone = false;
   ASSERT_TRUE(wait_for([&](std::string *note) {
      *note = "no step of the scene";
      return step_shown() >= 0 || (gone = process_ended(pid, "the program", note));
   }, 60000, &seen) && !gone) << "the scene never showed: " << seen << "\n" << read_file(tmp + "/out.txt");
   std::vector<unsigned long> cells;
   // The cells the window shows while it is still visible are the ones watched while it is hidden.
   ASSERT_TRUE(window_pixels(d, win, w, h, &cells));

   Window cover = 0;
   if (c.unmapped) {
      XUnmapWindow(d, win);
   }
   else {
      // Covers the whole 320 by 240 screen, so the 200 by 150 window at 10,10 lies entirely
      // beneath it.
      cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 320, 240, 0, 0, 0);
      XMapRaised(d, cover);
   }
   XSync(d, False);

   /* the cells hold still while the clock's phase moves on by 12 steps */
   std::vector<unsigned short> last = cell_colours(d, map, cells);
   // still_since is reset to the current phase whenever any cell changes.
   int still_since = host_phase(wall_ms());
   bool held = wait_for([&](std::string *note) {
      std::vector<unsigned short> now = cell_colours(d, map, cells);
      int phase = host_phase(wall_ms());
      if (now != last) {
         last = now;
         still_since = phase;
      }
      // Adding 256 before the modulo keeps the count positive across a wrap: with still_since at
      // 250 and the phase at 6, (6 - 250 + 256) % 256 is 12.
      int moved = (phase - still_since + 256) % 256;
      *note = "still for " + std::to_string(moved) + " steps";
      return moved >= 12;
   }, 30000, &seen);
   EXPECT_TRUE(held) << "the colour cells kept changing while nothing could be seen (" << seen << ")";

   // from is the phase just before the window can be seen again.
   int from = host_phase(wall_ms());
   if (c.unmapped)
      XMapWindow(d, win);
   else
      XDestroyWindow(d, cover);
   XSync(d, False);
   bool in_step = wait_for([&](std::string *note) {
      int k = step_shown();
      int to = host_phase(wall_ms());
      *note = "step " + std::to_string(k) + ", clock from " + std::to_string(from) + " to " + std::to_string(to);
      // The step shown must lie within the phases the clock has passed since from. For example,
      // with from at 250 and to at 4, the span is 10; step 2 gives 8 and passes, while step 249
      // gives 255 and fails.
      return (k >= 0 && (k - from + 256) % 256 <= (to - from + 256) % 256) ||
             (gone = process_ended(pid, "the program", note));
   }, 60000, &seen) && !gone;
   EXPECT_TRUE(in_step) << "not the clock's phase once seen again: " << seen;

   kill(pid, SIGTERM);
   int code = -1;
   EXPECT_TRUE(wait_process(pid, 30000, &code));
   EXPECT_EQ(code, 0) << read_file(tmp + "/out.txt");
   XCloseDisplay(d);
   xvfb_stop(&server);
   remove_tree(tmp);
}

// One case for each way of hiding the window.
const hidden_case hidden_cases[] = {
   { "Unmapped", true },
   { "Covered", false },
};

INSTANTIATE_TEST_SUITE_P(Ways, Unseen, ::testing::ValuesIn(hidden_cases),
                         [](const ::testing::TestParamInfo<hidden_case> &i) { return std::string(i.param.name); });

}  // namespace
