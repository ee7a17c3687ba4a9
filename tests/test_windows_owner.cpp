/* The Windows settings dialog given an owner handle that names no window:
 * under Wine on a private Xvfb, the dialog still shows, without an owner,
 * and ends as the keys say.
 */
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string WIN_DIR = LUMIDAISY_WIN_DIR;
const std::string SCR = WIN_DIR + "/lumidaisy.scr";
const std::string PROBE = WIN_DIR + "/tests/win/dialog_probe.exe";

xvfb_server server;
wine_prefix prefix;
std::string setup_log;
// Stays false unless Xvfb starts and the prefix is created; each test's SetUp asserts it, so a
// failed set-up fails every case with the log.
bool ready;

class WineEnvironment : public ::testing::Environment {
public:
   void SetUp() override
   {
      if (!xvfb_start(&server, 800, 600, 24)) {
         setup_log = "Xvfb did not start";
         return;
      }
      prefix.path = WIN_DIR + "/wineprefix-owner";
      prefix.display = server.display;
      ready = wine_prefix_create(prefix.path, 800, 600, &setup_log);
   }

   void TearDown() override
   {
      // The path is set only once Xvfb has started, so Wine is stopped only if it may have run.
      if (!prefix.path.empty())
         wine_stop(prefix);
      xvfb_stop(&server);
   }
};

struct owner_case {
   const char *name;
   std::vector<std::string> args;   /* the settings switch with its owner */
   const char *key;           /* what ends the dialog */
   // The exit status the saver must end with once the key is sent: 2 after Escape, 1 after Return
   // in the table below.
   int code;
};

class BadOwner : public ::testing::TestWithParam<owner_case> {
protected:
   std::string tmp;
   std::vector<pid_t> started;

   void SetUp() override
   {
      ASSERT_TRUE(ready) << "the Wine set-up failed:\n" << setup_log;
      tmp = make_temp_dir();
      x_focus_pointer_root(server.display);
   }

   // Failed cases keep the Wine log and backtraces before the processes still listed in started
   // are killed and the temp folder is removed.
   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         write_file(tmp + "/winedbg.txt", wine_backtraces(prefix));
         printf("Windows output:\n%s\n", read_file(tmp + "/wine.log").c_str());
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display,
                       { tmp + "/wine.log", tmp + "/winedbg.txt" });
      }
      for (pid_t pid : started)
         kill_process(pid);
      wine_stop(prefix);
      remove_tree(tmp);
   }

   pid_t start(const std::vector<std::string> &argv)
   {
      pid_t pid = wine_spawn(prefix, argv, tmp + "/wine.log");
      started.push_back(pid);
      return pid;
   }
};

TEST_P(BadOwner, DialogShowsWithoutAnOwner)
{
   const owner_case &c = GetParam();
   std::string report = tmp + "/dialog.txt";
   // The probe starts before the saver and writes the report file that the wait below reads; it
   // must itself end with 0.
   pid_t probe = start({ PROBE, wine_path(report), "Dialog" });
   std::vector<std::string> argv = { SCR };
   argv.insert(argv.end(), c.args.begin(), c.args.end());
   pid_t saver = start(argv);

   std::vector<std::string> lines;
   std::string seen;
   // Stops early on either of two outcomes: the report gains a "ready" line, or the saver exits
   // first. In the exit case, saver is set to 0 and dropped from started so TearDown does not kill
   // it, and shown is still true.
   bool shown = wait_for([&](std::string *note) {
      lines = lines_of(read_file(report));
      *note = std::to_string(lines.size()) + " lines of report";
      if (std::find(lines.begin(), lines.end(), "ready") != lines.end())
         return true;
      int code;
      if (waitpid(saver, &code, WNOHANG) == saver) {
         started.erase(std::find(started.begin(), started.end(), saver));
         saver = 0;
         *note = "the program ended with " + std::to_string(WIFEXITED(code) ? WEXITSTATUS(code) : -1) +
                 " and no dialog";
         return true;
      }
      return false;
   }, 90000, &seen);
   ASSERT_TRUE(shown) << "no dialog: " << seen;
   // Tells the two outcomes apart: when the saver ended with no dialog, there is no "ready" line
   // and the note holds its exit code.
   ASSERT_NE(std::find(lines.begin(), lines.end(), "ready"), lines.end()) << seen;
   // The report must contain an "owner 0" line.
   EXPECT_NE(std::find(lines.begin(), lines.end(), "owner 0"), lines.end()) << read_file(report);

   ASSERT_EQ(xdotool_run(server.display, { "key", c.key }), 0);
   int code = -1;
   ASSERT_TRUE(wait_process(saver, 30000, &code)) << c.key << " did not end the dialog";
   // Each process waited for is dropped from started so that TearDown kills only the ones still
   // running.
   started.erase(std::find(started.begin(), started.end(), saver));
   EXPECT_EQ(code, c.code);
   ASSERT_TRUE(wait_process(probe, 30000, &code));
   started.erase(std::find(started.begin(), started.end(), probe));
   EXPECT_EQ(code, 0) << "the probe did not see the dialog go";
}

// The owner handle is joined to the switch by a colon in the first two cases and passed as a
// separate argument in the third.
const owner_case owner_cases[] = {
   { "Negative", { "/c:-1" }, "Escape", 2 },
   { "NoSuchWindow", { "/c:12345" }, "Escape", 2 },
   { "NoSuchWindowBlank", { "/c", "12345" }, "Return", 1 },
};

// The generator turns each case's name into the test's suffix, as in
// BadOwner.DialogShowsWithoutAnOwner/NoSuchWindow.
INSTANTIATE_TEST_SUITE_P(Handles, BadOwner, ::testing::ValuesIn(owner_cases),
                         [](const ::testing::TestParamInfo<owner_case> &i) { return std::string(i.param.name); });

}  // namespace

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new WineEnvironment);
   return RUN_ALL_TESTS();
}
