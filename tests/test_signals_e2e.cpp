/* Quit signals in every mode: the program ends from its own loop with its
 * documented code, leaves no grab and no window behind, and a signal it
 * inherited as ignored stays ignored. And the X server killed under every
 * X11 mode: each run ends with 1 and one line.
 */
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

/* The points in a run at which a signal is sent, each one seen on the
 * screen before the signal goes: the program's window exists (mapped or
 * not: the full-screen mode's titled window stays unmapped), something of
 * it is drawn, and the picture is cycling (two grabs differ). */
enum point { AT_WINDOW, AT_DRAWN, AT_CYCLING };
const char *const point_names[] = { "window", "drawn", "cycling" };

struct mode_case {
   const char *name;
   std::vector<std::string> args;
   const char *window;      /* the title of the window that shows it is up */
   int code;                /* documented exit code on a quit signal */
   std::vector<point> points;
};

const mode_case modes[] = {
   { "fullscreen", { "/s" }, "Lumidaisy Screen Saver", 0, { AT_WINDOW, AT_DRAWN, AT_CYCLING } },
   { "preview", { "/p" }, "Lumidaisy Screen Saver", 0, { AT_WINDOW, AT_DRAWN, AT_CYCLING } },
   { "host", { "--window" }, "Lumidaisy Screen Saver", 0, { AT_WINDOW, AT_DRAWN, AT_CYCLING } },
   { "dialog", { "/c" }, "Dialog", 2, { AT_WINDOW, AT_DRAWN } },
};

/* The CPU time process pid has used so far, in clock ticks; -1 when it is
 * gone. */
long cpu_ticks(pid_t pid)
{
   std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
   size_t close = stat.rfind(')');
   if (close == std::string::npos)
      return -1;
   long utime = 0, stime = 0;
   /* after the name: state, then fields 4..13, utime and stime are 14, 15 */
   if (sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
              &utime, &stime) != 2)
      return -1;
   return utime + stime;
}

/* Whether signal sig is ignored by process pid (its SigIgn mask). */
bool ignores(pid_t pid, int sig)
{
   std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
   size_t at = status.find("SigIgn:");
   if (at == std::string::npos)
      return false;
   unsigned long long mask = strtoull(status.c_str() + at + 7, nullptr, 16);
   return (mask >> (sig - 1)) & 1;
}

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
   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display,
                       { data + "/out.txt" });
      }
      remove_tree(data);
   }

   std::vector<uint32_t> grab()
   {
      std::vector<uint32_t> px;
      x_grab(server.display, 0, 0, 0, 640, 480, &px);
      return px;
   }

   /* Waits for point p of the run pid that started with the screen
    * showing before; false (with what was seen) when it does not come or
    * the run ends first. */
   bool reach(point p, pid_t pid, const char *title, const std::vector<uint32_t> &before,
              std::string *seen)
   {
      bool gone = false;
      if (!wait_for([&](std::string *note) {
                       if (!x_find_windows(server.display, title).empty())
                          return true;
                       *note = "no window titled " + std::string(title);
                       return gone = process_ended(pid, "the program", note);
                    }, 60000, seen) || gone)
         return false;
      if (p == AT_WINDOW)
         return true;
      std::vector<uint32_t> drawn;
      if (!wait_for([&](std::string *note) {
                       drawn = grab();
                       if (!drawn.empty() && drawn != before)
                          return true;
                       *note = "nothing drawn";
                       return gone = process_ended(pid, "the program", note);
                    }, 60000, seen) || gone)
         return false;
      if (p == AT_DRAWN)
         return true;
      /* drawn is perhaps only the note shown while the picture is built:
       * the picture has come and changed again */
      std::vector<uint32_t> next = drawn;
      int changes = 0;
      return wait_for([&](std::string *note) {
                         *note = std::to_string(changes) + " changes of the picture seen";
                         std::vector<uint32_t> now = grab();
                         if (!now.empty() && now != next) {
                            changes++;
                            next = now;
                         }
                         return changes >= 2 || (gone = process_ended(pid, "the program", note));
                      }, 60000, seen) && !gone;
   }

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
      return wait_until([&] { return !x_find_windows(server.display, title).empty(); }, timeout_ms);
   }

   /* What the server still holds of a client that has just ended may take
    * a moment to go: waits for no grab and no window of ours. */
   void expect_nothing_left(const char *title)
   {
      bool free = false, gone = false;
      wait_until([&] {
         free = keyboard_free();
         gone = x_find_windows(server.display, title).empty();
         return free && gone;
      }, 30000);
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

   for (point p : m.points) {
      SCOPED_TRACE(std::string("signal once the ") + point_names[p] + " is seen");
      std::vector<uint32_t> before = grab();
      ASSERT_FALSE(before.empty());
      pid_t pid = start(m, s.inherited_ignored, out);
      ASSERT_GT(pid, 0);
      std::string seen;
      if (!reach(p, pid, m.window, before, &seen)) {
         kill_process(pid);
         FAIL() << "never reached the " << point_names[p] << ": " << seen << "\n" << read_file(out);
      }

      int code = -1;
      if (s.inherited_ignored) {
         /* ignored when sent, it is dropped: it cannot end the run */
         EXPECT_TRUE(ignores(pid, SIGINT)) << "SIGINT is no longer ignored";
         kill(pid, s.sig);
         EXPECT_TRUE(ignores(pid, SIGINT)) << "SIGINT is no longer ignored";
         int status;
         EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "an ignored SIGINT ended it";
         kill(pid, SIGTERM);
      }
      else {
         kill(pid, s.sig);
      }
      if (!wait_process(pid, 30000, &code)) {
         kill_process(pid);
         FAIL() << "still running 30 s after the signal: " << read_file(out);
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

   std::vector<uint32_t> before = grab();
   pid_t pid = start(m, false, out);
   std::string seen;
   if (!reach(AT_WINDOW, pid, m.window, before, &seen)) {
      kill_process(pid);
      FAIL() << "never came up: " << seen << "\n" << read_file(out);
   }
   /* well into the building: it has worked for a third of a second since */
   long from = cpu_ticks(pid);
   if (!wait_for([&](std::string *note) {
                    long now = cpu_ticks(pid);
                    *note = now < 0 ? "it ended" : std::to_string(now - from) + " ticks of CPU time used";
                    return now < 0 || now - from >= sysconf(_SC_CLK_TCK) / 3;
                 }, 60000, &seen)) {
      kill_process(pid);
      FAIL() << "never got to building the picture: " << seen << "\n" << read_file(out);
   }
   kill(pid, SIGTERM);
   int code = -1;
   if (!wait_process(pid, 30000, &code)) {
      kill_process(pid);
      FAIL() << "still generating 30 s after the signal: " << read_file(out);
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

/* The X server ended under each X11 mode once its picture or dialog is
 * drawn, again and again, a fresh small server each run: every run ends
 * within the deadline with 1 and the one line that names the display, and
 * the settings dialog saves nothing. The modes whose ending ran into the
 * library's shutdown are tried most. Killed, the server just goes; shut down
 * (SIGTERM), it first destroys the windows of the clients it closes, so a
 * picture in another client's window sees that window go before its own
 * connection ends.
 */
struct gone_case {
   const char *name;
   std::vector<std::string> args;   /* "WINDOW": the id of another client's window */
   int sig;                         /* what ends the server */
   int runs;
};

const gone_case gone_modes[] = {
   { "fullscreen", { "/s" }, SIGKILL, 5 },
   { "dialog", { "/c" }, SIGKILL, 20 },
   { "preview", { "/p" }, SIGKILL, 20 },
   { "root", { "--root" }, SIGKILL, 20 },
   { "preview_in_a_window_shut_down", { "/p", "WINDOW" }, SIGTERM, 5 },
   { "host_in_a_window_shut_down", { "--window-id", "WINDOW" }, SIGTERM, 5 },
};

class DisplayGone : public ::testing::TestWithParam<gone_case> {
protected:
   static const int END_DEADLINE_MS = 30000;
   xvfb_server server = {};
   std::string data;

   void SetUp() override { data = make_temp_dir(); }
   void TearDown() override
   {
      xvfb_stop(&server);
      remove_tree(data);
   }

   /* colours_on_screen:
    *  How many colours the whole screen shows.
    */
   size_t colours_on_screen(void)
   {
      std::vector<uint32_t> px;
      if (!x_grab(server.display, 0, 0, 0, 400, 300, &px))
         return 0;
      std::sort(px.begin(), px.end());
      return (size_t)(std::unique(px.begin(), px.end()) - px.begin());
   }

   /* end_server:
    *  Ends the X server with sig and reaps it.
    */
   void end_server(int sig)
   {
      int code;
      kill(server.pid, sig);
      wait_process(server.pid, 30000, &code);
      server.pid = 0;
   }

   /* host_window:
    *  A plain window of another client, its id in decimal; empty when
    *  there is none. The client's process in *pid (0: none).
    */
   std::string host_window(pid_t *pid)
   {
      unsigned long id = 0;
      pid_t client = x_foreign_window(server.display, 10, 10, 300, 200, NULL, &id);
      *pid = client > 0 ? client : 0;
      return id ? std::to_string(id) : std::string();
   }
};

TEST_P(DisplayGone, EveryRunEndsWithOneAndOneLine)
{
   const gone_case &m = GetParam();
   std::string out = data + "/out.txt", folder = data + "/Quillomar Software";
   std::map<std::string, int> outcomes;

   for (int run = 0; run < m.runs; run++) {
      SCOPED_TRACE("run " + std::to_string(run + 1));
      ASSERT_TRUE(xvfb_start(&server, 400, 300, 24));
      unlink(out.c_str());
      std::vector<std::string> argv = { LUMIDAISY_BIN };
      pid_t host = 0;
      for (const std::string &a : m.args) {
         argv.push_back(a == "WINDOW" ? host_window(&host) : a);
         ASSERT_FALSE(argv.back().empty()) << "no window of another client";
      }
      /* drawn: more colours than before (a fresh root shows 2, the
       * waiting text too) */
      size_t before = std::max(colours_on_screen(), (size_t)2);
      /* no runtime folder: the full-screen saver's lock is then its own,
       * in data, and the runs need not wait for the user's */
      pid_t pid = spawn_process(argv, { "DISPLAY=" + server.display, "APPDATA=" + data,
                                        "XSCREENSAVER_WINDOW", "XDG_RUNTIME_DIR" }, out.c_str());
      ASSERT_GT(pid, 0);
      std::string seen;
      bool ended = false;
      bool drawn = wait_for([&](std::string *note) {
                               size_t n = colours_on_screen();
                               *note = std::to_string(n) + " colours on the screen, " +
                                       std::to_string(before) + " before";
                               return n > before || (ended = process_ended(pid, "the program", note));
                            }, 60000, &seen);
      if (!drawn || ended) {
         kill_process(pid);
         FAIL() << "never drawn: " << seen << "\n" << read_file(out);
      }

      std::string display = server.display;
      end_server(m.sig);
      int code = -1;
      std::string outcome;
      if (!wait_process(pid, END_DEADLINE_MS, &code)) {
         kill_process(pid);
         outcome = "still running " + std::to_string(END_DEADLINE_MS / 1000) + " s after";
      }
      else if (read_file(out) != "lumidaisy: the X display " + display + " went away\n") {
         outcome = "exit " + std::to_string(code) + ", said: " + read_file(out);
      }
      else {
         outcome = "exit " + std::to_string(code) + " and the line";
      }
      if (host)
         kill_process(host);
      outcomes[outcome]++;
      EXPECT_EQ(outcome, "exit 1 and the line");
      EXPECT_TRUE(list_folder(folder).empty()) << "the run wrote " << list_folder(folder)[0];
   }

   std::string table;
   for (const auto &o : outcomes)
      table += std::to_string(o.second) + " of " + std::to_string(m.runs) + ": " + o.first + "\n";
   printf("%s, the X server ended by %s once drawn:\n%s", m.name, strsignal(m.sig), table.c_str());
   RecordProperty("outcomes", table);
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayGone, ::testing::ValuesIn(gone_modes),
                         [](const ::testing::TestParamInfo<gone_case> &info) { return info.param.name; });

}  // namespace
