/* The palette's pace and its blending on the screen of real runs on Xvfb:
 * in host mode the step shown follows the wall clock at the speed set (by
 * flag or settings file, out-of-range values repaired), in the full-screen
 * mode and the preview the steps shown between two reads follow it by the
 * run's own clock, and with smooth the frames between two steps show the linear
 * blend of the two at 8 bits a channel, most of them colours that neither
 * step shows.
 */
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/scene_match.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"
#include "tests/support/xvfb_fixture.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

const int W = 320, H = 240;

/* The slack for the program's own delay in showing a step (waking, the
 * server's drawing), for the check that every read must pass; a read
 * without it must come at least once. */
const int LATE_MS = 500;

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

/* Whole steps of the clock at ms milliseconds at speed percent of 23 a
 * second: exact integer arithmetic. */
long long clock_steps(long long ms, int speed)
{
   return ms * 23 * speed / 100000;
}

/* Whether step k (0..255) lies in from..to (whole steps, to >= from), counted
 * modulo 256; false when the range is too wide to tell. */
bool step_within(int k, long long from, long long to)
{
   if (to - from >= 255)
      return false;
   return ((k - from) % 256 + 256) % 256 <= to - from;
}

/* One read of the screen and the moments around it. */
struct screen_read {
   long long t0, t1;   /* wall clock (host mode) or steady clock, ms */
   std::vector<uint32_t> px;
};

/* The colour a 0..63 component shows as on a true-colour screen. */
int widen(int c)
{
   return (c << 2) | (c >> 4);
}

int clamp63(unsigned char byte)
{
   int v = (signed char)byte;
   return v < 0 ? 0 : (v > 63 ? 63 : v);
}

long long floor_div(long long a, long long b)
{
   long long q = a / b;
   return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

/* blend_explains:
 *  The least fraction f (0..1024, in 1024ths of a step) for which every
 *  pixel of px is, within rounding (half a level), the scene's colour at
 *  step k blended f of the way to step k + 1 at 8 bits a channel (each
 *  component clamped to 0..63 and widened as shown, then blended
 *  linearly); -1 when none is. An index shown in two colours is none.
 */
int blend_explains(const rendered_scene &s, const std::vector<uint32_t> &px, int k)
{
   const unsigned char *raw = (const unsigned char *)s.raw_palette.data();
   long long seen[256];
   for (long long &v : seen)
      v = -1;
   for (size_t n = 0; n < px.size(); n++) {
      int i = s.index[n];
      if (seen[i] >= 0 && seen[i] != (long long)(px[n] & 0xFFFFFF))
         return -1;
      seen[i] = px[n] & 0xFFFFFF;
   }
   long long lo = 0, hi = 1024;
   for (int i = 0; i < 256 && lo <= hi; i++) {
      if (seen[i] < 0)
         continue;
      const unsigned char *a = raw + 4 * ((i + k) & 255), *b = raw + 4 * ((i + k + 1) & 255);
      for (int j = 0; j < 3; j++) {
         /* |1024 * (shown - a8) - (b8 - a8) * f| <= 512 */
         long long a8 = widen(clamp63(a[j])), d = widen(clamp63(b[j])) - a8;
         long long t = 1024 * (((seen[i] >> (16 - 8 * j)) & 255) - a8);
         if (d == 0) {
            if (t != 0)
               return -1;
            continue;
         }
         long long x = d > 0 ? t - 512 : -t - 512, y = d > 0 ? t + 512 : -t + 512, m = d > 0 ? d : -d;
         lo = std::max(lo, -floor_div(-x, m));
         hi = std::min(hi, floor_div(y, m));
      }
   }
   return lo <= hi ? (int)lo : -1;
}

class Speed : public XvfbScreen<W, H> {
protected:
   /* start: the program with args and the settings ini. */
   pid_t start(const std::vector<std::string> &args, const std::string &ini)
   {
      write_file(data + "/Lumidaisy.ini", "[settings]\n" + ini);
      return XvfbScreen::start(args);
   }

   /* read_screen: the screen between two readings of clock. */
   bool read_screen(long long (*clock)(void), screen_read *r)
   {
      r->t0 = clock();
      bool ok = x_grab(server.display, 0, 0, 0, W, H, &r->px);
      r->t1 = clock();
      return ok;
   }

   /* wait_scene: until the screen shows the scene at a whole step while
    * pid runs; false at the deadline or once it ended. */
   bool wait_scene(pid_t pid)
   {
      std::string seen;
      bool ended = false;
      bool ok = wait_for([&](std::string *note) {
         screen_read r;
         if (process_ended(pid, "the program", note))
            return ended = true;
         if (read_screen(steady_ms, &r) && scene_step(scene, r.px, W, 0, 0) >= 0)
            return true;
         *note = "no step of the scene on the screen";
         return false;
      }, 60000, &seen) && !ended;
      EXPECT_TRUE(ok) << seen << "\n" << read_file(tmp + "/out.txt");
      return ok;
   }

   void expect_steps_follow_speed(int speed);

   /* expect_blended_reads: reads pid's screen (timed by clock) READS
    * times, at least READ_GAP_MS apart, while pid runs. Every read must
    * be some step blended a fraction of the way to the next, as explain
    * finds it: the fraction, or -1 with the steps it tried in its note;
    * until the first explained read, the scene may not be shown yet. Most
    * reads must show colours that are neither step's. */
   void expect_blended_reads(pid_t pid, long long (*clock)(void),
                             const std::function<int(const screen_read &, std::string *)> &explain)
   {
      const int READS = 40, READ_GAP_MS = 100;
      std::string seen;
      int reads = 0, between = 0;
      long long last = 0;
      EXPECT_TRUE(wait_for([&](std::string *note) {
         screen_read r;
         if (process_ended(pid, "the program", note))
            return true;
         EXPECT_TRUE(wait_until([&] { return steady_ms() >= last + READ_GAP_MS; }, 60000));
         last = steady_ms();
         if (!read_screen(clock, &r))
            return false;
         std::string tried;
         int fraction = explain(r, &tried);
         if (fraction < 0 && reads == 0) {
            *note = "the scene is not shown yet (" + tried + ")";
            return false;   /* the waiting text, or black */
         }
         EXPECT_GE(fraction, 0) << "a read that no blend of two steps explains, " << tried
                                << ", after " << reads << " reads";
         reads++;
         between += fraction > 0 && fraction < 1024 && scene_step(scene, r.px, W, 0, 0) < 0;
         *note = std::to_string(reads) + " reads, " + std::to_string(between) + " between steps";
         return reads >= READS || ::testing::Test::HasFailure();
      }, 120000, &seen)) << seen << "\n" << read_file(tmp + "/out.txt");
      EXPECT_GT(2 * between, reads) << seen;
      EXPECT_FALSE(process_ended(pid, "the program", &seen)) << seen;
   }
};

/* The speed as given and as the run must take it. */
struct speed_case {
   const char *name;
   std::vector<std::string> flags;
   const char *ini;
   int speed;
};

const speed_case host_cases[] = {
   { "Default", {}, "", 100 },
   { "Flag25", { "--speed", "25" }, "", 25 },
   { "Flag50", { "--speed=50" }, "", 50 },
   { "Flag100", { "--speed", "100" }, "speed = 400\n", 100 },
   { "Flag200", { "-speed", "200" }, "", 200 },
   { "Flag400", { "--speed", "400" }, "", 400 },
   { "FlagBelowRange", { "--speed", "10" }, "", 25 },
   { "FlagAboveRange", { "--speed", "1000" }, "", 400 },
   { "File200", {}, "speed = 200\n", 200 },
   { "FileBelowRange", {}, "speed = -3\n", 25 },
   { "FileAboveRange", {}, "speed = 401\n", 400 },
};

class HostSpeed : public Speed, public ::testing::WithParamInterface<speed_case> {};

/* Every read shows a step that the clock at the speed gives between the
 * moments around it (with LATE_MS of slack for the program's delay), and
 * one at least without the slack. */
TEST_P(HostSpeed, TheStepShownFollowsTheClockAtTheSpeed)
{
   const speed_case &c = GetParam();
   std::vector<std::string> args = { "--root" };
   args.insert(args.end(), c.flags.begin(), c.flags.end());
   pid_t pid = start(args, c.ini);
   ASSERT_TRUE(wait_scene(pid));

   /* the checks start once a read agrees with the clock: a new scene
    * shows once before its phase is set */
   int reads = 0, exact = 0;
   std::string seen;
   EXPECT_TRUE(wait_for([&](std::string *note) {
      screen_read r;
      if (!read_screen(wall_ms, &r)) {
         *note = "the screen cannot be read";
         return false;
      }
      int k = scene_step(scene, r.px, W, 0, 0);
      long long from = clock_steps(r.t0, c.speed), to = clock_steps(r.t1, c.speed);
      long long late = clock_steps(r.t0 - LATE_MS, c.speed);
      if (reads == 0 && !step_within(k, late, to)) {
         *note = "step " + std::to_string(k) + " shown, the clock's not yet";
         return false;
      }
      EXPECT_TRUE(step_within(k, late, to))
         << "step " << k << " shown between clock steps " << from % 256 << " and " << to % 256;
      reads++;
      exact += step_within(k, from, to);
      *note = std::to_string(reads) + " reads, " + std::to_string(exact) + " without slack";
      return (reads >= 8 && exact >= 1) || ::testing::Test::HasFailure();
   }, 60000, &seen)) << seen;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostSpeed, ::testing::ValuesIn(host_cases),
                         [](const ::testing::TestParamInfo<speed_case> &i) { return std::string(i.param.name); });

class FullScreenSpeed : public Speed, public ::testing::WithParamInterface<speed_case> {};

/* The steps between two reads, by the run's own clock: between the time
 * from the first read's end to the second's start (less LATE_MS for the
 * program's delay at either) and from the first's start to the second's
 * end, at the speed; once at least without the slack. */
TEST_P(FullScreenSpeed, StepsBetweenTwoReadsFollowTheSpeed)
{
   const speed_case &c = GetParam();
   pid_t pid = start({ "/s" }, c.ini);
   ASSERT_TRUE(wait_scene(pid));
   expect_steps_follow_speed(c.speed);
}

const speed_case full_screen_cases[] = {
   { "File25", {}, "speed = 25\n", 25 },
   { "File400", {}, "speed = 400\n", 400 },
   { "FileAboveRange", {}, "speed = 100000\n", 400 },
};

INSTANTIATE_TEST_SUITE_P(Cases, FullScreenSpeed, ::testing::ValuesIn(full_screen_cases),
                         [](const ::testing::TestParamInfo<speed_case> &i) { return std::string(i.param.name); });

class PreviewSpeed : public Speed, public ::testing::WithParamInterface<speed_case> {};

/* The preview, in a pane that is the whole screen (the root window), cycles
 * at the speed set as the full-screen mode does: the steps between two
 * reads follow it by the run's own clock. */
TEST_P(PreviewSpeed, StepsBetweenTwoReadsFollowTheSpeed)
{
   const speed_case &c = GetParam();
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   unsigned long root = DefaultRootWindow(d);
   XCloseDisplay(d);
   pid_t pid = start({ "/p", std::to_string(root) }, c.ini);
   ASSERT_TRUE(wait_scene(pid));
   expect_steps_follow_speed(c.speed);
}

const speed_case preview_cases[] = {
   { "File25", {}, "speed = 25\n", 25 },
   { "File100", {}, "speed = 100\n", 100 },
   { "File400", {}, "speed = 400\n", 400 },
};

INSTANTIATE_TEST_SUITE_P(Cases, PreviewSpeed, ::testing::ValuesIn(preview_cases),
                         [](const ::testing::TestParamInfo<speed_case> &i) { return std::string(i.param.name); });

/* expect_steps_follow_speed:
 *  For the run showing the scene: pairs of reads of the screen, most of a
 *  turn apart, whose steps between them follow speed by the run's own
 *  clock (see FullScreenSpeed).
 */
void Speed::expect_steps_follow_speed(int speed)
{
   /* most of a turn apart, at most 1.5 s */
   const long long apart = std::min(1500LL, 150LL * 100000 / (23LL * speed));
   int pairs = 0, exact = 0;
   std::string seen;
   EXPECT_TRUE(wait_for([&](std::string *note) {
      screen_read a, b;
      if (!read_screen(steady_ms, &a))
         return false;
      long long until = a.t1 + apart;
      EXPECT_TRUE(wait_until([&] { return steady_ms() >= until; }, 60000));
      if (!read_screen(steady_ms, &b))
         return false;
      int ka = scene_step(scene, a.px, W, 0, 0), kb = scene_step(scene, b.px, W, 0, 0);
      EXPECT_TRUE(ka >= 0 && kb >= 0) << "a read without a whole step: " << ka << ", " << kb;
      int moved = ((kb - ka) % 256 + 256) % 256;
      long long least = (b.t0 - a.t1) * 23 * speed / 100000;
      long long most = ((b.t1 - a.t0) * 23 * speed + 99999) / 100000;
      long long slack = (LATE_MS * 23LL * speed + 99999) / 100000;
      EXPECT_TRUE(moved >= least - slack && moved <= most + slack)
         << moved << " steps in " << (b.t0 - a.t1) << ".." << (b.t1 - a.t0) << " ms";
      pairs++;
      exact += moved >= least - 1 && moved <= most + 1;
      *note = std::to_string(pairs) + " pairs, " + std::to_string(exact) + " without slack";
      return (pairs >= 3 && exact >= 1) || ::testing::Test::HasFailure();
   }, 90000, &seen)) << seen;
}

/* With smooth, every read is explained by a step blended some fraction of
 * the way to the next at 8 bits a channel, with the step the clock gives;
 * most reads show colours that are neither step's. */
TEST_F(Speed, SmoothFramesAreTheLinearBlendOfTwoSteps)
{
   pid_t pid = start({ "--root", "--speed", "25", "--smooth" }, "");
   expect_blended_reads(pid, wall_ms, [&](const screen_read &r, std::string *tried) {
      long long late = clock_steps(r.t0 - LATE_MS, 25), to = clock_steps(r.t1, 25);
      *tried = "between clock steps " + std::to_string(late % 256) + " and " + std::to_string(to % 256);
      for (long long k = late; k <= to; k++) {
         int f = blend_explains(scene, r.px, (int)(k % 256));
         if (f >= 0)
            return f;
      }
      return -1;
   });
}

/* The same in the full-screen mode, paced by the run's own clock: every
 * read is some step blended some way to the next, most are between. */
TEST_F(Speed, FullScreenSmoothFramesAreTheLinearBlendOfTwoSteps)
{
   pid_t pid = start({ "/s" }, "speed = 25\nsmooth = 1\n");
   expect_blended_reads(pid, steady_ms, [&](const screen_read &r, std::string *tried) {
      *tried = "at any step";
      for (int k = 0; k < 256; k++) {
         int f = blend_explains(scene, r.px, k);
         if (f >= 0)
            return f;
      }
      return -1;
   });
}

}  // namespace
