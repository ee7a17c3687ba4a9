/* The full-screen saver end to end: the real program on its own Xvfb,
 * driven with xdotool, the screen read back and compared with the render
 * tool's picture of the same settings.
 */
#include "tests/support/bmp8.h"
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int W = 640;   /* the test display; the saver takes its size */
const int H = 480;
const int DEADLINE_MS = 60000;   /* bounds a hang only */

/* The scene as the render tool builds it from the same settings. */
struct scene {
   picture pic;
   std::string raw_palette;   /* 256 x 4 bytes as built, before any step */
};

class Saver : public ::testing::Test {
protected:
   static xvfb_server server;

   static void SetUpTestSuite()
   {
      ASSERT_TRUE(xvfb_start(&server, W, H, 24));
   }

   static void TearDownTestSuite()
   {
      xvfb_stop(&server);
   }

   std::string tmp, appdata, data;
   std::string mounted;   /* a file system a test mounted, unmounted after it */
   std::vector<pid_t> started;

   void SetUp() override
   {
      tmp = make_temp_dir();
      appdata = tmp + "/appdata";
      data = appdata + "/Quillomar Software";
      mkdir(appdata.c_str(), 0755);
      xdo({ "mousemove", "100", "100" });
   }

   void TearDown() override
   {
      if (HasFailure()) {
         const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
         printf("saver output:\n%s\n", read_file(tmp + "/saver.log").c_str());
         keep_evidence(std::string(info->test_suite_name()) + "." + info->name(), server.display,
                       { tmp + "/saver.log" });
      }
      for (pid_t pid : started)
         kill_process(pid);
      /* A message box left behind would sit over the next test's screen. */
      for (unsigned long w : x_find_windows(server.display, "xmessage"))
         xdo({ "windowkill", std::to_string(w) });
      xdo({ "keyup", "F12" });
      if (!mounted.empty())
         run_process({ "umount", mounted }, {}, 30000);
      chmod(data.c_str(), 0755);
      remove_tree(tmp);
   }

   void settings(const std::string &ini)
   {
      mkdir(data.c_str(), 0755);
      write_file(data + "/Lumidaisy.ini", ini);
   }

   std::vector<std::string> env(void) const
   {
      return { "DISPLAY=" + server.display, "APPDATA=" + appdata };
   }

   pid_t start_saver(const std::vector<std::string> &environment)
   {
      pid_t pid = spawn_process({ LUMIDAISY_BIN, "/s" }, environment,
                                (tmp + "/saver.log").c_str());
      started.push_back(pid);
      return pid;
   }

   int xdo(const std::vector<std::string> &args)
   {
      /* keys reach the window under the pointer only while the focus
       * follows it: a window that went may have left it on nothing */
      if (args[0].compare(0, 3, "key") == 0 && !x_focus_pointer_root(server.display))
         return -1;
      return xdotool_run(server.display, args);
   }

   void render(scene *s) { render(s, { "APPDATA=" + appdata }); }

   void render(scene *s, const std::vector<std::string> &environment)
   {
      std::string out;
      std::string bmp = tmp + "/render.bmp", pal = tmp + "/render.pal";
      int code = run_process({ LUMIDAISY_RENDER_BIN, "--size", std::to_string(W) + "x" + std::to_string(H),
                               "--palette-out", pal, bmp },
                             environment, 600000, &out);
      ASSERT_EQ(code, 0) << "the render tool: " << out;
      ASSERT_TRUE(read_bmp8(bmp, &s->pic));
      s->raw_palette = read_file(pal);
      ASSERT_EQ(s->raw_palette.size(), 1024u);
   }

   /* shown_step:
    *  The number of cycling steps k (0..255, direction 1) for which every
    *  pixel on the screen is the scene's colour; -1 when there is none.
    */
   int shown_step(const scene &s)
   {
      std::vector<uint32_t> px;
      if (!x_grab(server.display, 0, 0, 0, W, H, &px))
         return -1;
      const unsigned char *raw = (const unsigned char *)s.raw_palette.data();
      for (int k = 0; k < 256; k++) {
         bool all = true;
         for (size_t i = 0; all && i < px.size(); i++)
            all = px[i] == x_shown_colour(raw + 4 * ((s.pic.index[i] + k) & 255));
         if (all)
            return k;
      }
      return -1;
   }

   /* What the last wait below saw, for the failure message. */
   std::string seen;

   /* wait_for_scene:
    *  Waits until the screen shows the scene at a step other than
    *  other_than while saver runs; the step, or -1 (what was seen in seen)
    *  when it does not come or the saver ends first.
    */
   int wait_for_scene(pid_t saver, const scene &s, int other_than = -1)
   {
      int k = -1;
      bool ended = false;
      bool shown = wait_for([&](std::string *note) {
                               k = shown_step(s);
                               if (k >= 0 && k != other_than)
                                  return true;
                               if (process_ended(saver, "the saver", note))
                                  return ended = true;
                               *note = k < 0 ? "the screen shows no step of the scene"
                                             : "the screen stays at step " + std::to_string(k);
                               return false;
                            }, DEADLINE_MS, &seen);
      return shown && !ended ? k : -1;
   }

   /* message_text:
    *  The text of the message box saver shows (the last argument of its
    *  xmessage child); empty while there is none.
    */
   static std::string message_text(pid_t saver)
   {
      std::string text;
      DIR *proc = opendir("/proc");
      if (!proc)
         return text;
      while (struct dirent *e = readdir(proc)) {
         std::string stat = read_file(std::string("/proc/") + e->d_name + "/stat");
         size_t close = stat.rfind(')');
         if (close == std::string::npos || stat.find("(xmessage)") == std::string::npos)
            continue;
         int ppid = 0;
         if (sscanf(stat.c_str() + close + 2, "%*c %d", &ppid) != 1 || ppid != saver)
            continue;
         std::string cmdline = read_file(std::string("/proc/") + e->d_name + "/cmdline");
         if (cmdline.size() < 2)
            continue;
         size_t last = cmdline.find_last_of('\0', cmdline.size() - 2);
         text = cmdline.substr(last + 1, cmdline.size() - last - 2);
      }
      closedir(proc);
      return text;
   }

   /* wait_message:
    *  The message box saver shows, once it is viewable, and its text; 0
    *  (what was seen in seen) when none comes or the saver ends first.
    */
   unsigned long wait_message(pid_t saver, std::string *text)
   {
      unsigned long win = 0;
      bool ended = false;
      text->clear();
      wait_for([&](std::string *note) {
                  win = x_wait_window(server.display, "xmessage", 0);
                  *text = message_text(saver);
                  if (win && !text->empty())
                     return true;
                  if (process_ended(saver, "the saver", note))
                     return ended = true;
                  *note = win ? "a message box, but no xmessage of the saver's"
                              : "no message box on the screen";
                  return false;
               }, DEADLINE_MS, &seen);
      return ended ? 0 : win;
   }

   /* Waits until "Generating image, please wait..." shows (white pixels on
    * the text's rows) while saver runs. */
   bool wait_waiting_text(pid_t saver)
   {
      bool ended = false;
      bool shown = wait_for([&](std::string *note) {
                               std::vector<uint32_t> px;
                               if (x_grab(server.display, 0, 0, H / 2, W, 8, &px))
                                  for (uint32_t c : px)
                                     if (c == 0xFFFFFF)
                                        return true;
                               if (process_ended(saver, "the saver", note))
                                  return ended = true;
                               *note = "no white on the text's rows";
                               return false;
                            }, DEADLINE_MS, &seen);
      return shown && !ended;
   }

   /* dismiss:
    *  Types Return into the message box win once it holds the focus, with
    *  the pointer inside it so that the key reaches the part under the
    *  pointer, and waits until the box has gone.
    */
   ::testing::AssertionResult dismiss(unsigned long win)
   {
      std::string id = std::to_string(win), why;
      xdotool_run(server.display, { "mousemove", "--window", id, "5", "5" });
      if (!x_give_focus(server.display, win, DEADLINE_MS, &why))
         return ::testing::AssertionFailure() << "the message box never got the focus: " << why;
      int sent = xdotool_run(server.display, { "key", "Return" });
      if (sent != 0)
         return ::testing::AssertionFailure() << "xdotool key failed with " << sent;
      if (!wait_until([&] { return x_find_windows(server.display, "xmessage").empty(); }, DEADLINE_MS))
         return ::testing::AssertionFailure() << "the message box stayed after Return";
      return ::testing::AssertionSuccess();
   }
};

xvfb_server Saver::server;

const char *circles = "[settings]\nstyle = 0\n";

TEST_F(Saver, ShowsTheSceneAndMovesOn)
{
   settings(circles);
   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));

   pid_t pid = start_saver(env());
   int first = wait_for_scene(pid, s);
   ASSERT_GE(first, 0) << "the screen never showed the rendered scene: " << seen;
   int later = wait_for_scene(pid, s, first);
   EXPECT_GE(later, 0) << "the palette did not move on: " << seen;

   int code;
   EXPECT_FALSE(wait_process(pid, 500, &code)) << "ended without input";
}

TEST_F(Saver, InputEndsTheRun)
{
   /* The loop reads the button state between steps, so the button is held
    * until the run has ended, as a hand would hold it for a moment. */
   struct input_case {
      std::vector<std::string> act, release;
   };
   const input_case inputs[] = {
      { { "key", "a" }, {} },
      { { "mousedown", "1" }, { "mouseup", "1" } },
      { { "mousedown", "3" }, { "mouseup", "3" } },
      { { "mousemove_relative", "3", "0" }, {} },
      { { "mousemove_relative", "0", "3" }, {} },
   };

   settings(circles);
   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));

   for (const input_case &input : inputs) {
      pid_t pid = start_saver(env());
      ASSERT_GE(wait_for_scene(pid, s), 0) << seen;
      int code = -1;
      EXPECT_FALSE(wait_process(pid, 300, &code));
      xdo(input.act);
      bool ended = wait_process(pid, 20000, &code);
      if (!input.release.empty())
         xdo(input.release);
      ASSERT_TRUE(ended) << input.act[0] << " " << input.act[1] << " did not end the run";
      EXPECT_EQ(code, 0) << input.act[0];
      started.clear();
   }
   EXPECT_EQ(list_folder(data), std::vector<std::string>{ "Lumidaisy.ini" }) << "no screenshot without F12";
}

TEST_F(Saver, InputDuringALongGenerationEndsTheRunAtOnce)
{
   /* The densest moire accepted takes minutes to draw; input must not
    * wait for it. */
   struct input_case {
      std::vector<std::string> act, release;
   };
   const input_case inputs[] = {
      { { "key", "a" }, {} },
      { { "mousemove_relative", "4", "0" }, {} },
      { { "mousedown", "1" }, { "mouseup", "1" } },
   };
   settings("[settings]\nstyle = 5\nstyle5_steps = 33554431\n");
   for (const auto &input : inputs) {
      pid_t pid = start_saver(env());
      ASSERT_TRUE(wait_waiting_text(pid)) << seen;
      int code = -1;
      EXPECT_FALSE(wait_process(pid, 300, &code)) << "ended before any input";
      xdo(input.act);
      bool ended = wait_process(pid, 30000, &code);
      if (!input.release.empty())
         xdo(input.release);
      ASSERT_TRUE(ended) << input.act[0] << " did not end the generation";
      EXPECT_EQ(code, 0) << input.act[0];
      started.clear();
      EXPECT_TRUE(x_find_windows(server.display, "Lumidaisy Screen Saver").empty())
         << "the saver's window stayed";
   }
   EXPECT_EQ(list_folder(data), std::vector<std::string>{ "Lumidaisy.ini" }) << "no screenshot without F12";
}

TEST_F(Saver, F12HeldDuringGenerationSavesTheFreshScene)
{
   /* A slow scene, so that the key arrives while the waiting text shows
    * (the moire draws about a million circles a second here). */
   settings("[settings]\nstyle = 5\nstyle5_steps = 600000\n");
   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));

   pid_t pid = start_saver(env());
   ASSERT_TRUE(wait_waiting_text(pid)) << "no \"Generating image, please wait...\": " << seen;
   xdo({ "keydown", "F12" });

   std::string text;
   unsigned long win = wait_message(pid, &text);
   ASSERT_NE(win, 0u) << "no confirmation: " << seen;
   std::string shot = data + "/lumidaisy00.bmp";
   EXPECT_EQ(text, "Screen shot saved to " + shot + "\n");

   picture got;
   ASSERT_TRUE(read_bmp8(shot, &got));
   EXPECT_EQ(got.w, W);
   EXPECT_EQ(got.h, H);
   EXPECT_TRUE(got.index == s.pic.index) << "the shot is not the scene";
   EXPECT_TRUE(got.palette == s.pic.palette) << "the palette moved before the first step";

   xdo({ "keyup", "F12" });
   ASSERT_TRUE(dismiss(win));
   int code;
   ASSERT_TRUE(wait_process(pid, 20000, &code));
   EXPECT_EQ(code, 0);
}

TEST_F(Saver, ScreenshotMessageEndsWithTheSaver)
{
   settings(circles);
   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));
   for (int sig : { SIGKILL, SIGTERM }) {
      SCOPED_TRACE(strsignal(sig));
      pid_t pid = start_saver(env());
      ASSERT_GE(wait_for_scene(pid, s), 0) << seen;
      xdo({ "keydown", "F12" });
      std::string text;
      ASSERT_NE(wait_message(pid, &text), 0u) << "no message: " << seen;
      xdo({ "keyup", "F12" });

      kill(pid, sig);
      int code = -1;
      ASSERT_TRUE(wait_process(pid, 20000, &code));
      started.clear();
      EXPECT_TRUE(wait_for([&](std::string *note) {
                              size_t left = x_find_windows(server.display, "xmessage").size();
                              *note = std::to_string(left) + " message box(es) on the screen";
                              return left == 0;
                           }, DEADLINE_MS, &seen))
         << "the message box stayed behind: " << seen;

   }
}

TEST_F(Saver, F12AtTheEndSavesTheNextFreeName)
{
   settings(circles);
   mkdir((data + "/lumidaisy00.bmp").c_str(), 0755);
   ASSERT_EQ(symlink("gone", (data + "/lumidaisy01.bmp").c_str()), 0);
   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));

   pid_t pid = start_saver(env());
   int first = wait_for_scene(pid, s);
   ASSERT_GE(first, 0) << seen;
   ASSERT_GE(wait_for_scene(pid, s, first), 0) << seen;
   xdo({ "keydown", "F12" });

   std::string text;
   unsigned long win = wait_message(pid, &text);
   ASSERT_NE(win, 0u) << seen;
   std::string shot = data + "/lumidaisy02.bmp";
   EXPECT_EQ(text, "Screen shot saved to " + shot + "\n");

   picture got;
   ASSERT_TRUE(read_bmp8(shot, &got));
   EXPECT_TRUE(got.index == s.pic.index);
   int rotation = -1;
   for (int k = 1; k < 256 && rotation < 0; k++) {
      bool all = true;
      for (int i = 0; all && i < 256; i++)
         all = got.palette[i] == s.pic.palette[(i + k) & 255];
      if (all)
         rotation = k;
   }
   EXPECT_GT(rotation, 0) << "the palette is not the built gradient turned by some steps";

   /* The message waits for the user, then the run ends. */
   int code = -1;
   ASSERT_FALSE(wait_process(pid, 500, &code)) << "ended with " << code << " before the message was dismissed";
   xdo({ "keyup", "F12" });
   ASSERT_TRUE(dismiss(win));
   ASSERT_TRUE(wait_process(pid, 20000, &code));
   EXPECT_EQ(code, 0);

   struct stat st;
   ASSERT_EQ(lstat((data + "/lumidaisy00.bmp").c_str(), &st), 0);
   EXPECT_TRUE(S_ISDIR(st.st_mode));
   ASSERT_EQ(lstat((data + "/lumidaisy01.bmp").c_str(), &st), 0);
   EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(Saver, UnwritableFolderSaysSoAndSavesNothing)
{
   settings(circles);

   /* Root writes anywhere, so for root the data folder is a plain file in
    * the way instead: the file cannot be written into it either. */
   if (geteuid() == 0) {
      remove_tree(data);
      write_file(data, "not a folder");
   }
   else {
      chmod(data.c_str(), 0555);
   }
   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));

   pid_t pid = start_saver(env());
   ASSERT_GE(wait_for_scene(pid, s), 0) << seen;
   xdo({ "keydown", "F12" });

   std::string text;
   unsigned long win = wait_message(pid, &text);
   ASSERT_NE(win, 0u) << seen;
   EXPECT_EQ(text, "Screen shot could not be saved to " + data + "/lumidaisy00.bmp\n");
   xdo({ "keyup", "F12" });
   ASSERT_TRUE(dismiss(win));
   int code;
   ASSERT_TRUE(wait_process(pid, 20000, &code));
   EXPECT_EQ(code, 0);

   if (geteuid() == 0)
      EXPECT_EQ(read_file(data), "not a folder");
   else
      EXPECT_EQ(list_folder(data), std::vector<std::string>{ "Lumidaisy.ini" });
}

/* write_calls:
 *  The write system calls process pid has made so far, failed ones
 *  included (the kernel's count in /proc/PID/io); -1 when unknown.
 */
long long write_calls(pid_t pid)
{
   std::string io = read_file("/proc/" + std::to_string(pid) + "/io");
   size_t at = io.find("syscw:");
   return at == std::string::npos ? -1 : atoll(io.c_str() + at + 6);
}

TEST_F(Saver, FullDiskSaysSoAtOnceAndLeavesNothing)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "needs root to mount a small file system";
   ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
   if (run_process({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", data }, {}, 30000) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
   mounted = data;
   settings(circles);
   /* the rest of it filled, until the file system says it is full */
   int fd = open((data + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
   ASSERT_GE(fd, 0);
   static const char block[4096] = {};
   int err = 0;
   while (err == 0)
      err = write(fd, block, sizeof(block)) < 0 ? errno : 0;
   close(fd);
   ASSERT_EQ(err, ENOSPC);
   struct statvfs fs;
   ASSERT_EQ(statvfs(data.c_str(), &fs), 0);
   ASSERT_EQ(fs.f_bavail, 0u) << "the disk is not full";

   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));
   pid_t pid = start_saver(env());
   ASSERT_GE(wait_for_scene(pid, s), 0) << seen;
   long long before = write_calls(pid);
   ASSERT_GE(before, 0) << "the kernel does not count the program's writes";
   xdo({ "keydown", "F12" });

   std::string text;
   unsigned long win = wait_message(pid, &text);
   ASSERT_NE(win, 0u) << seen;
   EXPECT_EQ(text, "Screen shot could not be saved to " + data + "/lumidaisy00.bmp\n");
   std::vector<std::string> kept = { "Lumidaisy.ini", "filler" };
   EXPECT_EQ(list_folder(data), kept) << "a part of the picture was left";
   /* the picture's 300 KB written on after the first failure would take a
    * failing call for nearly every byte */
   long long calls = write_calls(pid) - before;
   EXPECT_LT(calls, 10000) << "the writing went on after the disk was full";
   RecordProperty("write_calls", (int)calls);

   xdo({ "keyup", "F12" });
   ASSERT_TRUE(dismiss(win));
   int code;
   ASSERT_TRUE(wait_process(pid, 20000, &code));
   EXPECT_EQ(code, 0);
}

TEST_F(Saver, WithoutDataFolderTheShotGoesToTheCurrentFolder)
{
   std::string here_dir = tmp + "/here";
   mkdir(here_dir.c_str(), 0755);
   char here[1024];
   ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
   ASSERT_EQ(chdir(here_dir.c_str()), 0);
   const std::vector<std::string> no_folder = { "APPDATA", "XDG_CONFIG_HOME", "HOME" };
   std::vector<std::string> environment = no_folder;
   environment.push_back("DISPLAY=" + server.display);
   /* the lock then falls back to the user's home folder, which every run
    * of the user on this machine shares: a runtime folder of its own */
   std::string runtime = tmp + "/runtime";
   ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
   environment.push_back("XDG_RUNTIME_DIR=" + runtime);
   pid_t pid = start_saver(environment);
   ASSERT_EQ(chdir(here), 0);

   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s, no_folder));
   ASSERT_GE(wait_for_scene(pid, s), 0) << seen;
   xdo({ "keydown", "F12" });
   std::string text;
   unsigned long win = wait_message(pid, &text);
   ASSERT_NE(win, 0u) << seen;
   EXPECT_EQ(text, "Screen shot saved to ./lumidaisy00.bmp\n");
   picture got;
   ASSERT_TRUE(read_bmp8(here_dir + "/lumidaisy00.bmp", &got));
   EXPECT_TRUE(got.index == s.pic.index);
   xdo({ "keyup", "F12" });
   ASSERT_TRUE(dismiss(win));
   int code;
   ASSERT_TRUE(wait_process(pid, 20000, &code));
   EXPECT_EQ(code, 0);
}

TEST_F(Saver, OnlyOneFullScreenRunAtATime)
{
   settings(circles);
   scene s;
   ASSERT_NO_FATAL_FAILURE(render(&s));

   pid_t first = start_saver(env());
   int k = wait_for_scene(first, s);
   ASSERT_GE(k, 0) << seen;

   EXPECT_EQ(run_process({ LUMIDAISY_BIN, "/s" }, env(), 20000), 255);

   /* A preview into a window that does not exist, and the settings dialog,
    * are not held back by the running saver. The lock is the user's, not
    * the display's: the dialog opens on a second display, so that its
    * window (which takes the pointer) leaves the first run alone. */
   EXPECT_EQ(run_process({ LUMIDAISY_BIN, "/p", "1" }, env(), 20000), 1);
   xvfb_server second;
   ASSERT_TRUE(xvfb_start(&second, 640, 480, 24));
   pid_t dialog = spawn_process({ LUMIDAISY_BIN, "/c" },
                                { "DISPLAY=" + second.display, "APPDATA=" + appdata });
   started.push_back(dialog);
   int code = -1;
   unsigned long dialog_win = x_wait_window(second.display, "Dialog", 20000);
   EXPECT_NE(dialog_win, 0u) << "the settings dialog did not open beside the saver";
   if (dialog_win) {
      /* the key once the dialog is drawn (it reads the keyboard from
       * then on) and holds the focus, so that it comes after the dialog
       * has heard it got it */
      std::string why;
      EXPECT_TRUE(wait_for([&](std::string *note) {
                              int w = 0, h = 0;
                              unsigned long parent;
                              std::vector<uint32_t> px;
                              if (!x_window_geometry(second.display, dialog_win, &w, &h, &parent) ||
                                  !x_grab(second.display, dialog_win, 0, 0, w, h, &px)) {
                                 *note = "the dialog's window cannot be read";
                                 return process_ended(dialog, "the dialog", note);
                              }
                              std::sort(px.begin(), px.end());
                              size_t colours = std::unique(px.begin(), px.end()) - px.begin();
                              *note = std::to_string(colours) + " colours in the dialog";
                              return colours >= 3 || process_ended(dialog, "the dialog", note);
                           }, DEADLINE_MS, &why) && process_running(dialog))
         << "the dialog was never drawn: " << why;
      EXPECT_TRUE(x_give_focus(second.display, dialog_win, DEADLINE_MS, &why)) << why;
      EXPECT_EQ(xdotool_run(second.display, { "key", "Escape" }), 0);
      EXPECT_TRUE(wait_until([&] { return x_find_windows(second.display, "Dialog").empty(); }, DEADLINE_MS))
         << "the dialog stayed after Escape";
      EXPECT_TRUE(wait_process(dialog, DEADLINE_MS, &code));
      EXPECT_EQ(code, 2);
   }
   xvfb_stop(&second);

   EXPECT_FALSE(wait_process(first, 100, &code)) << "the first run did not survive";
   EXPECT_GE(wait_for_scene(first, s, k), 0) << "the first run stopped cycling: " << seen;

   /* Once the first run is killed, its lock goes with it. */
   kill_process(first);
   pid_t next = start_saver(env());
   EXPECT_GE(wait_for_scene(next, s), 0) << seen;
   EXPECT_FALSE(wait_process(next, 300, &code)) << "a start after a killed run was refused";
}

TEST_F(Saver, NoDisplayEndsWithOneAndCreatesNothing)
{
   std::string home = tmp + "/home";
   mkdir(home.c_str(), 0755);
   int code = run_process({ LUMIDAISY_BIN, "/s" },
                          { "DISPLAY", "APPDATA=" + appdata, "HOME=" + home, "XDG_CONFIG_HOME" }, 20000);
   EXPECT_EQ(code, 1);
   EXPECT_TRUE(list_folder(appdata).empty());
   EXPECT_TRUE(list_folder(home).empty());
}

}  // namespace
