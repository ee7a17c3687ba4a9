/* The preview end to end: the real program in a window of another program
 * (the host's pane, which it draws in) on a private X server, read back
 * from the screen.
 */
#include <gtest/gtest.h>

#include "scene/scene.h"
#include "settings/config.h"
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const char *const HOST_TITLE = "lumidaisy host";
const char *const OWN_TITLE = "Lumidaisy Screen Saver";
const int DEADLINE_MS = 20000;

std::vector<unsigned long> children_of(const std::string &display, unsigned long win)
{
   std::vector<unsigned long> list;
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return list;
   Window root, parent, *children = NULL;
   unsigned count = 0;
   if (XQueryTree(d, win ? (Window)win : DefaultRootWindow(d), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; i++)
         list.push_back(children[i]);
      if (children)
         XFree(children);
   }
   XCloseDisplay(d);
   return list;
}

/* The scene the program builds at a size with the settings in appdata:
 * its palette indices and its gradient, made here with the same parts.
 * determined is false while the style leaves pixels it does not reach,
 * whose indices in the program are whatever its picture held. */
struct scene_picture {
   int w = 0, h = 0;
   bool determined = false;
   std::vector<unsigned char> index;
   PALETTE gradient;
};

void build_scene_over(const std::string &appdata, int w, int h, int fill,
                      std::vector<unsigned char> *index)
{
   setenv("APPDATA", appdata.c_str(), 1);
   buffer = create_bitmap(w, h);
   ASSERT_NE(buffer, nullptr);
   clear_to_color(buffer, fill);
   read_config();
   ss_init();
   index->resize((size_t)w * h);
   for (int y = 0; y < h; y++)
      memcpy(&(*index)[(size_t)y * w], buffer->line[y], (size_t)w);
   destroy_bitmap(buffer);
   buffer = NULL;
}

void build_expected(const std::string &appdata, int w, int h, scene_picture *out)
{
   static bool started;
   if (!started) {
      ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
      started = true;
   }
   std::vector<unsigned char> over_other;
   build_scene_over(appdata, w, h, 0xA5, &over_other);
   build_scene_over(appdata, w, h, 0, &out->index);
   out->w = w;
   out->h = h;
   out->determined = (over_other == out->index);
   memcpy(out->gradient, p, sizeof(PALETTE));
}

/* rotation_shown:
 *  The k for which the pixels are the scene with entry i of the palette
 *  holding gradient entry (i + k) mod 256, as after k outward steps;
 *  -1 when no rotation explains every pixel. While the scene is not
 *  determined, 0 when every pixel is a colour of the gradient.
 */
int rotation_shown(const scene_picture &scene, const std::vector<uint32_t> &pixels)
{
   if (pixels.size() != scene.index.size())
      return -1;
   if (!scene.determined) {
      for (uint32_t px : pixels) {
         bool found = false;
         for (int i = 0; i < 256 && !found; i++)
            found = (px == x_shown_colour(&scene.gradient[i].r));
         if (!found)
            return -1;
      }
      return 0;
   }
   for (int k = 0; k < 256; k++) {
      bool all = true;
      for (size_t i = 0; i < pixels.size() && all; i++)
         all = (pixels[i] == x_shown_colour(&scene.gradient[(scene.index[i] + k) % 256].r));
      if (all)
         return k;
   }
   return -1;
}

class PreviewEndToEnd : public ::testing::Test {
 protected:
   xvfb_server server = {};
   xvfb_server other = {};     /* a second screen, when a test needs one */
   std::string appdata;
   std::vector<pid_t> started;

   void SetUp() override
   {
      ASSERT_TRUE(xvfb_start(&server, 640, 480, 24));
      appdata = make_temp_dir();
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display, {});
      }
      for (pid_t pid : started)
         kill_process(pid);
      xvfb_stop(&server);
      xvfb_stop(&other);
      remove_tree(appdata);
   }

   std::vector<std::string> env(void)
   {
      return { "DISPLAY=" + server.display, "APPDATA=" + appdata };
   }

   pid_t start(const std::vector<std::string> &argv, const std::vector<std::string> &environment)
   {
      pid_t pid = spawn_process(argv, environment);
      EXPECT_GT(pid, 0);
      started.push_back(pid);
      return pid;
   }

   /* finished:
    *  Waits for a started process and forgets it; its exit code, or -1.
    */
   int finished(pid_t pid)
   {
      int code = -1;
      if (!wait_process(pid, DEADLINE_MS, &code))
         return -1;
      for (size_t i = 0; i < started.size(); i++)
         if (started[i] == pid)
            started.erase(started.begin() + (long)i);
      return code;
   }

   /* start_host:
    *  A plain window of another program (a child process of this test
    *  that makes it, maps it and then only waits), as a host's pane; its
    *  id through *win.
    */
   pid_t start_host(unsigned long *win)
   {
      pid_t pid = x_foreign_window(server.display, 20, 30, 210, 150, HOST_TITLE, win);
      EXPECT_GT(pid, 0);
      EXPECT_NE(*win, 0u);
      if (pid > 0)
         started.push_back(pid);
      return pid;
   }

   pid_t start_preview(const std::string &args, const std::vector<std::string> &environment)
   {
      std::vector<std::string> argv = { LUMIDAISY_BIN };
      if (!args.empty())
         argv.push_back(args);
      return start(argv, environment);
   }

   std::vector<uint32_t> grab(unsigned long win, int w, int h)
   {
      std::vector<uint32_t> pixels;
      EXPECT_TRUE(x_grab(server.display, win, 0, 0, w, h, &pixels));
      return pixels;
   }

   /* What the last wait saw, for the failure message. */
   std::string seen;

   /* wait_drawn:
    *  Waits until program pid has drawn in the w x h window win (black
    *  before): false, with what was seen, when it does not or ends first.
    */
   bool wait_drawn(pid_t pid, unsigned long win, int w, int h)
   {
      bool ended = false;
      bool drawn = wait_for([&](std::string *note) {
                               for (uint32_t px : grab(win, w, h))
                                  if ((px & 0xFFFFFF) != 0)
                                     return true;
                               if (process_ended(pid, "the program", note))
                                  return ended = true;
                               *note = "the window is all black";
                               return false;
                            }, DEADLINE_MS, &seen);
      return drawn && !ended;
   }

   /* expect_live_scene:
    *  The window of program pid shows the scene through a rotation of its
    *  gradient, and a later picture through another rotation.
    */
   void expect_live_scene(pid_t pid, unsigned long win, int w, int h)
   {
      scene_picture scene;
      build_expected(appdata, w, h, &scene);
      /* The window may be seen mapped a moment before its first paint. */
      std::vector<uint32_t> first_pixels;
      int first = -1;
      bool ended = false;
      wait_for([&](std::string *note) {
                  first_pixels = grab(win, w, h);
                  first = rotation_shown(scene, first_pixels);
                  if (first >= 0)
                     return true;
                  if (process_ended(pid, "the program", note))
                     return ended = true;
                  *note = "the window shows no rotation of the scene";
                  return false;
               }, DEADLINE_MS, &seen);
      ASSERT_GE(first, 0) << "the window does not show the scene: " << seen;

      std::vector<uint32_t> later_pixels = first_pixels;
      int later = first;
      wait_for([&](std::string *note) {
                  later_pixels = grab(win, w, h);
                  later = rotation_shown(scene, later_pixels);
                  if (later < 0 || later_pixels != first_pixels)
                     return true;
                  if (process_ended(pid, "the program", note))
                     return true;
                  *note = "the window stays at rotation " + std::to_string(first);
                  return false;
               }, DEADLINE_MS, &seen);
      ASSERT_GE(later, 0) << "a later picture is not the scene";
      EXPECT_NE(later_pixels, first_pixels) << "the colours never moved: " << seen;
      if (scene.determined && later_pixels != first_pixels) {
         EXPECT_NE(later, first);
      }
   }
};

TEST_F(PreviewEndToEnd, LiveSceneCoversHostPane)
{
   unsigned long host;
   start_host(&host);
   int host_w, host_h;
   unsigned long host_parent;
   ASSERT_TRUE(x_window_geometry(server.display, host, &host_w, &host_h, &host_parent));
   std::vector<unsigned long> before = children_of(server.display, host);
   std::vector<unsigned long> top_before = children_of(server.display, 0);

   pid_t preview = start_preview("/p " + std::to_string(host), env());
   expect_live_scene(preview, host, host_w, host_h);
   /* the pane itself shows it: no window of our own, in it or beside it */
   EXPECT_EQ(children_of(server.display, host), before);
   EXPECT_EQ(children_of(server.display, 0), top_before);

   ASSERT_EQ(run_process({ "xdotool", "windowkill", std::to_string(host) }, env(), DEADLINE_MS), 0);
   EXPECT_EQ(finished(preview), 0);
}

TEST_F(PreviewEndToEnd, EndsWithZeroWhenHostWindowGoes)
{
   enum how { XDOTOOL_KILL, HOST_PROCESS_KILLED, WINDOW_DESTROYED };
   const struct { how way; const char *name; } cases[] = {
      { XDOTOOL_KILL, "xdotool windowkill" },
      { HOST_PROCESS_KILLED, "host process killed" },
      { WINDOW_DESTROYED, "host window destroyed by another client" },
   };

   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      unsigned long host;
      pid_t host_pid = start_host(&host);
      pid_t preview = start_preview("/p:" + std::to_string(host), env());
      ASSERT_TRUE(wait_drawn(preview, host, 210, 150)) << seen;

      if (c.way == XDOTOOL_KILL) {
         ASSERT_EQ(run_process({ "xdotool", "windowkill", std::to_string(host) }, env(),
                               DEADLINE_MS), 0);
      }
      else if (c.way == HOST_PROCESS_KILLED) {
         kill(host_pid, SIGKILL);
      }
      else {
         Display *d = XOpenDisplay(server.display.c_str());
         ASSERT_NE(d, nullptr);
         XDestroyWindow(d, (Window)host);
         XSync(d, False);
         XCloseDisplay(d);
      }
      EXPECT_EQ(finished(preview), 0);
      kill(host_pid, SIGKILL);
      finished(host_pid);
   }
}

TEST_F(PreviewEndToEnd, NoWindowOrNoDisplayShowsNothingAndGivesOne)
{
   const struct { const char *args; bool display; } cases[] = {
      { "/p 1073741822", true },     /* an id no client has */
      { "/p:99999", true },
      { "/p 1234", false },
      { "/p", false },
   };
   std::vector<unsigned long> top_before = children_of(server.display, 0);

   for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << c.args << (c.display ? "" : " without display"));
      std::vector<std::string> environment = env();
      if (!c.display)
         environment[0] = "DISPLAY";
      EXPECT_EQ(finished(start_preview(c.args, environment)), 1);
   }

   /* Ids that do not fit an X window id name no window either: they must
    * not wrap round to no id at all (an own window) or to the root. */
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   unsigned long root = DefaultRootWindow(d);
   XCloseDisplay(d);
   const std::string too_big[] = {
      "/p 4294967296", "/p " + std::to_string(root + 4294967296UL),
      "/p:" + std::to_string(root + 4294967296UL * 16), "/p 99999999999999999999999",
   };
   for (const std::string &args : too_big) {
      SCOPED_TRACE(args);
      EXPECT_EQ(finished(start_preview(args, env())), 1);
   }
   EXPECT_EQ(children_of(server.display, 0), top_before);
   EXPECT_TRUE(x_find_windows(server.display, OWN_TITLE).empty());
}

TEST_F(PreviewEndToEnd, WithoutPaneOwnWindowThatClosingEnds)
{
   for (const char *args : { "/p", "/p 0" }) {
      SCOPED_TRACE(args);
      pid_t preview = start_preview(args, env());
      unsigned long win = x_wait_window(server.display, OWN_TITLE, DEADLINE_MS);
      ASSERT_NE(win, 0u);
      int w, h;
      unsigned long parent;
      ASSERT_TRUE(x_window_geometry(server.display, win, &w, &h, &parent));
      EXPECT_EQ(w, 256);
      EXPECT_EQ(h, 256);
      expect_live_scene(preview, win, w, h);

      x_send_close(server.display, win);
      EXPECT_EQ(finished(preview), 0);
      EXPECT_TRUE(x_find_windows(server.display, OWN_TITLE).empty());
   }
}

TEST_F(PreviewEndToEnd, LostDisplayEndsPreview)
{
   unsigned long host;
   start_host(&host);
   pid_t preview = start_preview("/p " + std::to_string(host), env());
   ASSERT_TRUE(wait_drawn(preview, host, 210, 150)) << seen;

   xvfb_stop(&server);
   EXPECT_EQ(finished(preview), 1) << "the preview must end with 1, not hang or abort";
}

TEST_F(PreviewEndToEnd, FullScreenSaverDoesNotBlockPreview)
{
   /* The saver on a second screen of its own: whatever lock it holds is the
    * same user's, and its full-screen window cannot hide the preview. */
   ASSERT_TRUE(xvfb_start(&other, 640, 480, 24));
   std::vector<std::string> saver_env = env();
   saver_env[0] = "DISPLAY=" + other.display;
   pid_t saver = start_preview("/s", saver_env);
   unsigned long host;
   start_host(&host);
   pid_t preview = start_preview("/p " + std::to_string(host), env());
   expect_live_scene(preview, host, 210, 150);

   ASSERT_EQ(run_process({ "xdotool", "windowkill", std::to_string(host) }, env(), DEADLINE_MS), 0);
   EXPECT_EQ(finished(preview), 0);
   kill(saver, SIGKILL);
   finished(saver);
}

}  /* namespace */
