/* The hosts' command line: which arguments choose host mode, window ids,
 * targets, flags and the clock's palette phase.
 */
#include "app/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<char *> argv_of(std::vector<std::string> &args)
{
   std::vector<char *> v;
   for (std::string &a : args)
      v.push_back(&a[0]);
   return v;
}

struct choice_case {
   std::vector<std::string> args;
   bool host;
};

TEST(HostCommandLine, LongOptionsChooseHostModeAndTheOldSwitchesDoNot)
{
   const choice_case cases[] = {
      { { "lumidaisy" }, false },
      { { "lumidaisy", "/s" }, false },
      { { "lumidaisy", "-s" }, false },
      { { "lumidaisy", "-p", "1234" }, false },
      { { "lumidaisy", "/c:99" }, false },
      { { "lumidaisy", "-r" }, false },
      { { "lumidaisy", "-root" }, true },
      { { "lumidaisy", "--root" }, true },
      { { "lumidaisy", "-window-id", "5" }, true },
      { { "lumidaisy", "-style", "3" }, true },
      { { "lumidaisy", "--anything" }, true },
   };
   for (const choice_case &c : cases) {
      std::vector<std::string> args = c.args;
      std::vector<char *> argv = argv_of(args);
      EXPECT_EQ(is_host_command_line((int)argv.size(), argv.data()) != 0, c.host) << args.back();
   }
}

TEST(HostCommandLine, WindowIdsInHexAndDecimal)
{
   struct { const char *text; bool ok; unsigned long id; } cases[] = {
      { "0x1a00005", true, 0x1a00005 }, { "0X1A00005", true, 0x1a00005 }, { "27262981", true, 27262981 },
      { "4294967295", true, 4294967295UL }, { "0xffffffff", true, 0xffffffffUL },
      { "0", false, 0 }, { "0x0", false, 0 }, { "0x", false, 0 }, { "", false, 0 }, { "-5", false, 0 },
      { " 5", false, 0 }, { "5 ", false, 0 }, { "12ab", false, 0 }, { "0x100000000", false, 0 },
      { "99999999999999999999999", false, 0 }, { "+5", false, 0 },
   };
   for (const auto &c : cases) {
      unsigned long id = 0;
      EXPECT_EQ(parse_window_id(c.text, &id) != 0, c.ok) << c.text;
      if (c.ok) {
         EXPECT_EQ(id, c.id) << c.text;
      }
   }
}

host_options parse(std::vector<std::string> args, const char *env, int *result, std::string *err = nullptr)
{
   host_options opt;
   char buf[256] = "";
   args.insert(args.begin(), "lumidaisy");
   std::vector<char *> argv = argv_of(args);
   *result = parse_host_command_line((int)argv.size(), argv.data(), env, &opt, buf, sizeof(buf));
   if (err)
      *err = buf;
   return opt;
}

TEST(HostCommandLine, TargetsAndTheirOrder)
{
   int r;
   host_options o = parse({ "--root" }, nullptr, &r);
   EXPECT_EQ(r, 0);
   EXPECT_EQ(o.target, HOST_TARGET_ROOT);
   EXPECT_EQ(o.window_id, 0u);

   o = parse({ "-root" }, "0x1a00005", &r);
   EXPECT_EQ(o.target, HOST_TARGET_ROOT);
   EXPECT_EQ(o.window_id, 0x1a00005u);

   o = parse({ "--root" }, "4194310", &r);
   EXPECT_EQ(o.window_id, 4194310u);

   o = parse({ "--root", "--window-id", "0x42" }, "0x99", &r);
   EXPECT_EQ(o.target, HOST_TARGET_ID) << "the id wins over --root";
   EXPECT_EQ(o.window_id, 0x42u);

   o = parse({ "--window-id=66", "-root" }, nullptr, &r);
   EXPECT_EQ(o.target, HOST_TARGET_ID);
   EXPECT_EQ(o.window_id, 66u);

   o = parse({ "--window" }, "0x99", &r);
   EXPECT_EQ(o.target, HOST_TARGET_OWN);
   o = parse({ "--style", "2" }, nullptr, &r);
   EXPECT_EQ(o.target, HOST_TARGET_OWN);

   o = parse({}, "0x77", &r);
   EXPECT_EQ(o.target, HOST_TARGET_ROOT) << "started by a host with no arguments";
   EXPECT_EQ(o.window_id, 0x77u);
}

TEST(HostCommandLine, HostOptionsAreIgnoredAndFlagsKept)
{
   int r;
   host_options o = parse({ "-root", "-fps", "--install", "-visual", "default", "--style", "3",
                            "-image=1", "--direction", "-1", "--image-direction", "0",
                            "--emboss-distance", "300", "-moire-steps", "0", "--total-colors", "99",
                            "--color", "3:1,-2,300" }, nullptr, &r);
   ASSERT_EQ(r, 0);
   EXPECT_NE(o.visual_ignored, 0);
   EXPECT_TRUE(o.flags.set_style && o.flags.style == 3);
   EXPECT_TRUE(o.flags.set_image && o.flags.image == 1);
   EXPECT_TRUE(o.flags.set_direction && o.flags.direction == -1);
   EXPECT_TRUE(o.flags.set_image_direction && o.flags.image_direction == 0);
   EXPECT_TRUE(o.flags.set_emboss_distance && o.flags.emboss_distance == 300);
   EXPECT_TRUE(o.flags.set_moire_steps && o.flags.moire_steps == 0);
   EXPECT_TRUE(o.flags.set_total_colors && o.flags.total_colors == 99);
   EXPECT_TRUE(o.flags.color[3].set && o.flags.color[3].r == 1 && o.flags.color[3].g == -2 &&
               o.flags.color[3].b == 300);
   EXPECT_FALSE(o.flags.color[0].set);
}

TEST(HostCommandLine, BadOptionsNameWhatIsWrong)
{
   struct { std::vector<std::string> args; const char *env; const char *named; } cases[] = {
      { { "--bogus" }, nullptr, "--bogus" },
      { { "--root", "--style" }, nullptr, "--style" },
      { { "--style", "1.5" }, nullptr, "1.5" },
      { { "--total-colors", "" }, nullptr, "--total-colors" },
      { { "--color", "1:2,3" }, nullptr, "1:2,3" },
      { { "--window-id", "window" }, nullptr, "window" },
      { { "--root" }, "nonsense", "nonsense" },
      { { "--fps=30" }, nullptr, "--fps" },
      { { "-", "--root" }, nullptr, "'-'" },
      { { "extra" }, nullptr, "extra" },
   };
   for (const auto &c : cases) {
      int r;
      std::string err;
      parse(c.args, c.env, &r, &err);
      EXPECT_EQ(r, -1) << c.named;
      EXPECT_NE(err.find(c.named), std::string::npos) << err;
   }
}

TEST(HostPhase, FollowsTheWallClockAtTheSaversPace)
{
   EXPECT_EQ(host_phase(0), 0);
   EXPECT_EQ(host_phase(999), 22);
   EXPECT_EQ(host_phase(1000), 23);
   long long base = 1797500000000LL;   /* some moment in 2026 */
   int step = 0, changes = 0;
   for (long long ms = base; ms < base + 10000; ms++) {
      int now = host_phase(ms);
      ASSERT_GE(now, 0);
      ASSERT_LT(now, 256);
      if (ms > base && now != step) {
         EXPECT_EQ(now, (step + 1) % 256) << "one step at a time";
         changes++;
      }
      step = now;
   }
   EXPECT_EQ(changes, 229);   /* 23 a second; the 230th falls on the end */
}

}  // namespace
