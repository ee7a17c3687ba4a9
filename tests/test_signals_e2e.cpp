/* Quit signals in every mode: the program ends from its own loop with its
 * documented code, leaves no grab and no window behind, and a signal it
 * inherited as ignored stays ignored.
 */
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct mode_case {
   const char *name;
   std::vector<std::string> args;
   const char *window;      /* the title of the window that shows it is up */
   int code;                /* documented exit code on a quit signal */
   int runs;                /* how often each signal is tried */
};

const mode_case modes[] = {
   { "fullscreen", { "/s" }, "Lumidaisy Screen Saver", 0, 12 },
   { "preview", { "/p" }, "Lumidaisy Screen Saver", 0, 4 },
   { "host", { "--window" }, "Lumidaisy Screen Saver", 0, 4 },
   { "dialog", { "/c" }, "Dialog", 2, 12 },
};

struct signal_case {
   const char *name;
   int sig;
   bool inherited_ignored;
};

const signal_case signals_tried[] = {
   { "TERM", SIGTERM, false },
   { "INT", SIGINT, false },
   { "HUP", SIGHUP, false },
   { "QUIT", SIGQUIT, false },
   { "INTIgnored", SIGINT, true },
};

class QuitSignals : public ::testing::TestWithParam<std::tuple<mode_case, signal_case>> {
protected:
   static xvfb_server server;
   std::string data;

   static void SetUpTestSuite() { ASSERT_TRUE(xvfb_start(&server, 640, 480, 24)); }
   static void TearDownTestSuite() { xvfb_stop(&server); }
   void SetUp() override { data = make_temp_dir(); }
   void TearDown() override { remove_tree(data); }

   pid_t start(const mode_case &m, bool ignore_int, const std::string &out)
   {
      std::vector<std::string> argv;
      if (ignore_int)
         argv = { "/bin/sh", "-c", "trap '' INT; exec \"$0\" \"$@\"" };
      argv.push_back(LUMIDAISY_BIN);
      argv.insert(argv.end(), m.args.begin(), m.args.end());
      return spawn_process(argv, { "DISPLAY=" + server.display, "APPDATA=" + data }, out.c_str());
   }

   /* Waits up to timeout_ms for a window titled title to exist, mapped or
    * not (the full-screen mode's titled window stays unmapped). */
   bool wait_titled(const char *title, int timeout_ms)
   {
      for (int waited = 0; waited < timeout_ms; waited += 20) {
         if (!x_find_windows(server.display, title).empty())
            return true;
         usleep(20000);
      }
      return false;
   }

   /* What the server still holds of a client that has just ended may take
    * a moment to go: waits up to 2 s for no grab and no window of ours. */
   void expect_nothing_left(const char *title)
   {
      bool free = false, gone = false;
      for (int waited = 0; waited < 2000 && !(free && gone); waited += 20) {
         free = keyboard_free();
         gone = x_find_windows(server.display, title).empty();
         if (!(free && gone))
            usleep(20000);
      }
      EXPECT_TRUE(free) << "a grab was left behind";
      EXPECT_TRUE(gone) << "a window was left behind";
   }

   /* Another client can take the keyboard: nobody holds a grab. */
   bool keyboard_free()
   {
      Display *d = XOpenDisplay(server.display.c_str());
      if (!d)
         return false;
      int r = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
      XUngrabKeyboard(d, CurrentTime);
      XCloseDisplay(d);
      return r == GrabSuccess;
   }
};

xvfb_server QuitSignals::server;

TEST_P(QuitSignals, EndCleanlyWithTheDocumentedCode)
{
   const mode_case &m = std::get<0>(GetParam());
   const signal_case &s = std::get<1>(GetParam());
   std::string out = data + "/out.txt";

   for (int run = 0; run < m.runs; run++) {
      SCOPED_TRACE("run " + std::to_string(run));
      pid_t pid = start(m, s.inherited_ignored, out);
      ASSERT_GT(pid, 0);
      if (!wait_titled(m.window, 60000)) {
         kill_process(pid);
         FAIL() << "never came up: " << read_file(out);
      }
      /* anywhere from right at the start to well into cycling */
      usleep((useconds_t)((run * 97) % 600) * 1000);

      int code = -1;
      kill(pid, s.sig);
      if (s.inherited_ignored) {
         EXPECT_FALSE(wait_process(pid, 1000, &code)) << "an ignored SIGINT ended it with " << code;
         kill(pid, SIGTERM);
      }
      if (!wait_process(pid, 1000, &code)) {
         ADD_FAILURE() << "still running a second after the signal";
         if (!wait_process(pid, 30000, &code)) {
            kill_process(pid);
            FAIL() << read_file(out);
         }
      }
      EXPECT_EQ(code, m.code) << read_file(out);
      expect_nothing_left(m.window);
      if (HasFailure())
         return;
   }
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<mode_case, signal_case>> &info)
{
   return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(ModesBySignals, QuitSignals,
                         ::testing::Combine(::testing::ValuesIn(modes), ::testing::ValuesIn(signals_tried)),
                         case_name);

/* A scene that takes long to build: the signal ends the run during
 * generation, long before the scene would be done.
 */
class QuitDuringGeneration : public QuitSignals {};

TEST_P(QuitDuringGeneration, EndsBeforeTheSceneIsDone)
{
   const mode_case &m = std::get<0>(GetParam());
   std::string out = data + "/out.txt";
   std::string folder = data + "/Quillomar Software";
   ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
   write_file(folder + "/Lumidaisy.ini", "[settings]\nstyle = 5\nstyle5_steps = 30000000\n");

   pid_t pid = start(m, false, out);
   if (!wait_titled(m.window, 60000)) {
      kill_process(pid);
      FAIL() << "never came up: " << read_file(out);
   }
   usleep(300000);
   kill(pid, SIGTERM);
   int code = -1;
   if (!wait_process(pid, 1000, &code)) {
      ADD_FAILURE() << "still generating a second after the signal";
      if (!wait_process(pid, 30000, &code)) {
         kill_process(pid);
         FAIL() << read_file(out);
      }
   }
   EXPECT_EQ(code, m.code) << read_file(out);
   expect_nothing_left(m.window);
}

std::string mode_name(const ::testing::TestParamInfo<std::tuple<mode_case, signal_case>> &info)
{
   return std::get<0>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Modes, QuitDuringGeneration,
                         ::testing::Combine(::testing::Values(modes[0], modes[2]),
                                            ::testing::Values(signals_tried[0])),
                         mode_name);

}  // namespace
