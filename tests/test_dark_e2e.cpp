/* Dark displays on X11, end to end on Xvfb: while the server's screen
 * saver is on (`xset s activate`, MIT-SCREEN-SAVER), the full-screen saver
 * and the host modes take no steps, and once it is off again (`xset s
 * reset`) the full-screen saver goes on from where it stopped (at most a
 * second's steps later) and a host mode at the clock's phase, within a
 * second. The server's own timer still blanks the screen while the saver
 * runs (nothing resets it), and a key while blanked ends the full-screen
 * saver, F12 included. The program imports no call that keeps a display
 * lit. (Xvfb has no DPMS: the power level's read is not exercised here.)
 */
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"
#include "tests/support/xvfb_fixture.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int W = 320, H = 240;
const int SPEED_STEPS = 23;      /* steps a second at the default speed */
const int LATE_MS = 500;         /* the program's and the server's delay at a read */
const int DARK_MS = 4000;        /* how long the tests keep the screen dark */

long long wall_ms(void)
{
   using namespace std::chrono;
   return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

long long steady_ms(void)
{
   using namespace std::chrono;
   return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/* Whole steps of the wall clock at ms, at the default speed. */
long long clock_steps(long long ms)
{
   return ms * SPEED_STEPS / 1000;
}

/* Whether step k (0..255) lies in from..to, counted modulo 256. */
bool step_within(int k, long long from, long long to)
{
   return to - from < 255 && ((k - from) % 256 + 256) % 256 <= to - from;
}

/* Steps from a to b, forward, modulo 256. */
int steps_between(int a, int b)
{
   return ((b - a) % 256 + 256) % 256;
}

class Dark : public XvfbScreen<W, H> {
protected:
   Display *dpy = nullptr;

   void SetUp() override
   {
      XvfbScreen::SetUp();
      if (HasFatalFailure())
         return;
      dpy = XOpenDisplay(server.display.c_str());
      ASSERT_NE(dpy, nullptr);
      xset({ "s", "default" });
      xset({ "s", "reset" });
      xdotool_run(server.display, { "mousemove", "10", "10" });
   }

   /* the evidence first, then what a run may leave: its message box, F12
    * held, the server's screen saver on */
   void TearDown() override
   {
      XvfbScreen::TearDown();
      for (unsigned long w : x_find_windows(server.display, "xmessage"))
         xdotool_run(server.display, { "windowkill", std::to_string(w) });
      xdotool_run(server.display, { "keyup", "F12" });
      xset({ "s", "default" });
      xset({ "s", "reset" });
      if (dpy)
         XCloseDisplay(dpy);
   }

   void xset(const std::vector<std::string> &args)
   {
      std::vector<std::string> argv = { "xset" };
      argv.insert(argv.end(), args.begin(), args.end());
      std::string out;
      EXPECT_EQ(run_process(argv, { "DISPLAY=" + server.display }, 20000, &out), 0) << out;
   }

   /* saver_on: whether the server's screen saver is on, as it says. */
   bool saver_on(void)
   {
      XScreenSaverInfo *info = XScreenSaverAllocInfo();
      bool on = info && XScreenSaverQueryInfo(dpy, DefaultRootWindow(dpy), info) &&
                info->state == ScreenSaverOn;
      if (info)
         XFree(info);
      return on;
   }

   /* step_now: the step the screen shows (-1: none), read between *t0 and
    * *t1 of clock. */
   int step_now(long long (*clock)(void), long long *t0, long long *t1)
   {
      std::vector<uint32_t> px;
      *t0 = clock();
      bool ok = x_grab(server.display, 0, 0, 0, W, H, &px);
      *t1 = clock();
      return ok ? scene_step(scene, px, W, 0, 0) : -1;
   }

   /* wait_moving: until the screen shows the scene at two different steps
    * while pid runs; the second, or -1. */
   int wait_moving(pid_t pid)
   {
      std::string seen;
      int first = -1, k = -1;
      bool ended = false;
      bool ok = wait_for([&](std::string *note) {
         long long t0, t1;
         if (process_ended(pid, "the program", note))
            return ended = true;
         k = step_now(steady_ms, &t0, &t1);
         if (first < 0)
            first = k;
         *note = "steps " + std::to_string(first) + " then " + std::to_string(k);
         return k >= 0 && first >= 0 && k != first;
      }, 60000, &seen) && !ended;
      EXPECT_TRUE(ok) << "the scene never cycled: " << seen << "\n" << read_file(tmp + "/out.txt");
      return ok ? k : -1;
   }

   /* wait_still: once dark, until two reads half a second apart show the
    * same step; that step, or -1. */
   int wait_still(pid_t pid)
   {
      std::string seen;
      int k = wait_steady([&](std::string *note) {
         long long t0, t1;
         if (process_ended(pid, "the program", note))
            return -1;
         return step_now(steady_ms, &t0, &t1);
      }, 500, 10000, &seen);
      EXPECT_GE(k, 0) << "the steps went on while the screen was blanked: " << seen;
      return k;
   }

   /* stays_at: every read for ms shows step k while pid runs. */
   void stays_at(pid_t pid, int k, int ms)
   {
      long long until = steady_ms() + ms;
      int reads = 0;
      while (steady_ms() < until && !HasFailure()) {
         long long t0, t1;
         int now = step_now(steady_ms, &t0, &t1);
         EXPECT_EQ(now, k) << "a step while the screen was blanked, after " << reads << " reads";
         EXPECT_TRUE(process_running(pid)) << read_file(tmp + "/out.txt");
         reads++;
         usleep(200000);
      }
   }

   /* host_window: a mapped window over the whole screen, as a host hands
    * its savers. */
   unsigned long host_window(void)
   {
      Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, W, H, 0, 0, 0);
      XMapWindow(dpy, w);
      XSync(dpy, False);
      return (unsigned long)w;
   }

   /* expect_host_rule: host mode pid stops while blanked and, within a
    * second of the light's return, shows the clock's step. */
   void expect_host_rule(pid_t pid)
   {
      ASSERT_GE(wait_moving(pid), 0);
      xset({ "s", "activate" });
      ASSERT_TRUE(saver_on());
      int k = wait_still(pid);
      ASSERT_GE(k, 0);
      stays_at(pid, k, DARK_MS);

      xset({ "s", "reset" });
      ASSERT_FALSE(saver_on());
      long long lit = wall_ms();
      std::string seen;
      EXPECT_TRUE(wait_for([&](std::string *note) {
         long long t0, t1;
         int now = step_now(wall_ms, &t0, &t1);
         *note = "step " + std::to_string(now) + " shown, the clock's " +
                 std::to_string(clock_steps(t0) % 256) + " .. " + std::to_string(clock_steps(t1) % 256);
         return step_within(now, clock_steps(t0 - LATE_MS), clock_steps(t1));
      }, 10000, &seen)) << seen;
      EXPECT_LE(wall_ms() - lit, 1000 + LATE_MS) << "the clock's step came late: " << seen;
   }
};

/* Blanked, the full-screen saver takes no step; once the screen is lit
 * again it moves on within a second, from where it stopped: the steps
 * between the last read before the blank and the first after it are no
 * more than the time lit around them and a second's, however long it
 * stayed dark. */
TEST_F(Dark, FullScreenStopsWhileBlankedAndGoesOnWhereItStopped)
{
   pid_t pid = start({ "/s" });
   ASSERT_GE(wait_moving(pid), 0);

   long long a0, a1;
   int before = step_now(steady_ms, &a0, &a1);
   ASSERT_GE(before, 0);
   xset({ "s", "activate" });
   long long dark = steady_ms();
   ASSERT_TRUE(saver_on());
   int k = wait_still(pid);
   ASSERT_GE(k, 0);
   EXPECT_LE(steps_between(before, k), clock_steps(dark - a0 + LATE_MS) + 1)
      << "steps went on after the blank";
   stays_at(pid, k, DARK_MS);

   xset({ "s", "reset" });
   long long lit = steady_ms();
   int after = -1;
   long long b0 = 0, b1 = 0;
   std::string seen;
   EXPECT_TRUE(wait_for([&](std::string *note) {
      after = step_now(steady_ms, &b0, &b1);
      *note = "step " + std::to_string(after);
      return after >= 0 && after != k;
   }, 10000, &seen)) << "the steps never went on: " << seen;
   EXPECT_LE(b0 - lit, 1000) << "the steps went on late";
   /* dark for DARK_MS and more: the catching up of a clock would show */
   EXPECT_LE(steps_between(k, after), clock_steps(b1 - lit) + SPEED_STEPS + clock_steps(LATE_MS))
      << "from step " << k << " to " << after << " in " << (b1 - lit) << " ms lit";
   EXPECT_TRUE(process_running(pid));
}

/* The same rule for the host modes: the root window (--root) and a
 * host's window (XSCREENSAVER_WINDOW, as XScreenSaver and xsecurelock
 * hand it), at the clock's phase once lit. */
TEST_F(Dark, RootStopsWhileBlankedAndComesBackAtTheClocksPhase)
{
   expect_host_rule(start({ "--root" }));
}

TEST_F(Dark, HostWindowStopsWhileBlankedAndComesBackAtTheClocksPhase)
{
   char id[32];
   snprintf(id, sizeof(id), "0x%lx", host_window());
   expect_host_rule(start({ "--root" }, { std::string("XSCREENSAVER_WINDOW=") + id }));
}

/* The server's own timer blanks the screen while the saver runs: nothing
 * the saver does resets it; and the saver then stops. */
TEST_F(Dark, TheServersTimerBlanksTheScreenWhileTheSaverRuns)
{
   pid_t pid = start({ "/s" });
   ASSERT_GE(wait_moving(pid), 0);
   xset({ "s", "2" });
   std::string seen;
   EXPECT_TRUE(wait_for([&](std::string *note) {
      *note = "the server's screen saver stays off";
      return saver_on();
   }, 15000, &seen)) << seen;
   EXPECT_GE(wait_still(pid), 0);
}

/* A key, or F12, while blanked ends the full-screen saver (the key lights
 * the screen too): with 0, and with the picture saved for F12. */
TEST_F(Dark, AKeyWhileBlankedEndsTheSaverWithZero)
{
   pid_t pid = start({ "/s" });
   ASSERT_GE(wait_moving(pid), 0);
   xset({ "s", "activate" });
   ASSERT_GE(wait_still(pid), 0);
   ASSERT_TRUE(x_focus_pointer_root(server.display));
   ASSERT_EQ(xdotool_run(server.display, { "key", "a" }), 0);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, 20000, &code)) << "the key did not end the run";
   EXPECT_EQ(code, 0);
   EXPECT_EQ(list_folder(data), std::vector<std::string>{}) << "no picture without F12";
}

TEST_F(Dark, F12WhileBlankedEndsTheSaverAndSavesThePicture)
{
   pid_t pid = start({ "/s" });
   ASSERT_GE(wait_moving(pid), 0);
   xset({ "s", "activate" });
   ASSERT_GE(wait_still(pid), 0);
   ASSERT_TRUE(x_focus_pointer_root(server.display));
   ASSERT_EQ(xdotool_run(server.display, { "keydown", "F12" }), 0);
   unsigned long box = x_wait_window(server.display, "xmessage", 30000);
   xdotool_run(server.display, { "keyup", "F12" });
   ASSERT_NE(box, 0u) << "no message for the saved picture: " << read_file(tmp + "/out.txt");
   EXPECT_EQ(list_folder(data), std::vector<std::string>{ "lumidaisy00.bmp" });
   ASSERT_EQ(xdotool_run(server.display, { "windowkill", std::to_string(box) }), 0);
   int code = -1;
   ASSERT_TRUE(wait_process(pid, 20000, &code)) << "the run did not end with its message";
   EXPECT_EQ(code, 0);
}

/* Nothing in the program resets, suspends or disables the server's screen
 * saver or DPMS, fakes input, or asks a Wayland compositor not to idle. */
TEST(DarkCalls, TheProgramHasNoCallThatKeepsADisplayLit)
{
   std::string out;
   ASSERT_EQ(run_process({ "nm", "-D", "--undefined-only", LUMIDAISY_BIN }, {}, 60000, &out), 0) << out;
   for (const char *call : { "XResetScreenSaver", "XForceScreenSaver", "XActivateScreenSaver",
                             "XSetScreenSaver", "XScreenSaverSuspend", "XScreenSaverSetAttributes",
                             "DPMSDisable", "DPMSEnable", "DPMSForceLevel", "DPMSSetTimeouts",
                             "XTestFakeKeyEvent", "XTestFakeMotionEvent", "XTestFakeButtonEvent" })
      EXPECT_EQ(out.find(std::string(" ") + call + "\n"), std::string::npos) << call;
   std::string binary = read_file(LUMIDAISY_BIN);
   ASSERT_FALSE(binary.empty());
   EXPECT_EQ(binary.find("zwp_idle_inhibit"), std::string::npos) << "a Wayland idle inhibitor";
}

}  // namespace
