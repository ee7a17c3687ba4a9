/* The hosts' command line: which arguments choose host mode, window ids,
 * targets, flags and the clock's palette phase.
 */
#include "app/clock_phase.h"
#include "app/host.h"
#include "app/modes.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Tests the command-line handling that decides whether the program runs as a host or takes a
// Windows-style switch. Each test prepends the program name "lumidaisy" as argv[0].
// host_mode_requested picks the path first: switch lines go to parse_command_line as one joined
// string, and host lines go to parse_host_command_line, which fills host_options or returns -1
// with a one-line error. The usage tests start the built binary with run_process and check its
// exit code and output, and host_phase and host_fraction are checked against worked numbers.
// argv_of hands out pointers into the strings it is given, so that vector must stay alive and
// unresized while the argv is used.
std::vector<char *> argv_of(std::vector<std::string> &args)
{
   std::vector<char *> v;
   for (std::string &a : args)
      v.push_back(&a[0]);
   return v;
}

/* What the entry makes of a command line: a Windows-style switch (its
 * letter and parent), host mode (its target and window), the usage, or a
 * refusal naming the culprit.
 */
enum outcome_kind { SWITCH, HOST, HELP, BAD };

// One command line and what the entry should make of it; `what` and `id` are read only for SWITCH
// and HOST rows, `named` only for BAD rows, and unused fields are left 0 or nullptr.
struct line_case {
   std::vector<std::string> args;
   const char *env;                /* $XSCREENSAVER_WINDOW, NULL when unset */
   outcome_kind kind;
   int what;                       /* SWITCH: the letter; HOST: the target */
   unsigned long id;               /* SWITCH: the parent; HOST: the window */
   const char *named;              /* BAD: what the one line names */
};

// Puts the culprit behind 64 valid arguments, so the error must still name '--bogus' even though
// it stands far into argv.
std::vector<std::string> many_fps_then_bogus(void)
{
   std::vector<std::string> args(61, "-fps");
   args.insert(args.end(), { "-visual", "x", "--bogus" });
   return args;
}

// A switch keeps its meaning even when $XSCREENSAVER_WINDOW is set, as "/p:1234" with "0x99"
// shows. A bare word yields its first letter ("extra" gives 'e'), and a lone "-" gives 0.
const line_case line_cases[] = {
   /* a Windows-style switch, alone, keeps its meaning */
   { {}, nullptr, SWITCH, 0, 0, nullptr },
   { { "/s" }, nullptr, SWITCH, 's', 0, nullptr },
   { { "-s" }, nullptr, SWITCH, 's', 0, nullptr },
   { { "-r" }, nullptr, SWITCH, 'r', 0, nullptr },
   { { "extra" }, nullptr, SWITCH, 'e', 0, nullptr },
   { { "-" }, nullptr, SWITCH, 0, 0, nullptr },
   { { "-p", "1234" }, nullptr, SWITCH, 'p', 1234, nullptr },
   { { "/p:1234" }, "0x99", SWITCH, 'p', 1234, nullptr },
   { { "/c:99" }, nullptr, SWITCH, 'c', 99, nullptr },
   { { "/p 77" }, nullptr, SWITCH, 'p', 77, nullptr },
   /* any host option makes a host command line */
   { {}, "0x77", HOST, HOST_TARGET_ROOT, 0x77, nullptr },
   { { "-root" }, nullptr, HOST, HOST_TARGET_ROOT, 0, nullptr },
   { { "--root" }, "0x1a00005", HOST, HOST_TARGET_ROOT, 0x1a00005, nullptr },
   { { "-window-id", "5" }, nullptr, HOST, HOST_TARGET_ID, 5, nullptr },
   { { "--style", "3", "--window-id=0x42" }, nullptr, HOST, HOST_TARGET_ID, 0x42, nullptr },
   { { "-style", "3" }, "0x99", HOST, HOST_TARGET_OWN, 0, nullptr },
   { { "--window" }, nullptr, HOST, HOST_TARGET_OWN, 0, nullptr },
   { { "-fps" }, nullptr, HOST, HOST_TARGET_OWN, 0, nullptr },
   { { "-visual", std::string(994, 'V'), "--window-id", "0x2000019" }, nullptr,
     HOST, HOST_TARGET_ID, 0x2000019, nullptr },
   { { "--direction", std::string(2000, '0') + "1", "--root" }, "0x5", HOST, HOST_TARGET_ROOT, 5, nullptr },
   /* the usage */
   { { "--help" }, nullptr, HELP, 0, 0, nullptr },
   { { "-help" }, nullptr, HELP, 0, 0, nullptr },
   { { "--root", "--help" }, nullptr, HELP, 0, 0, nullptr },
   { { "--help", "--style", "3" }, "nonsense", HELP, 0, 0, nullptr },
   /* refused: one line naming the culprit */
   { { "--anything" }, nullptr, BAD, 0, 0, "--anything" },
   { { "extra", "--root" }, nullptr, BAD, 0, 0, "'extra'" },
   { { "-", "--root" }, nullptr, BAD, 0, 0, "'-'" },
   { { "--root", "stray" }, nullptr, BAD, 0, 0, "'stray'" },
   { { "/s", "--style", "3" }, nullptr, BAD, 0, 0, "'/s'" },
   { { "/p", "1234", "--window" }, nullptr, BAD, 0, 0, "'/p'" },
   { { "--window-id", " 5" }, nullptr, BAD, 0, 0, "' 5'" },
   { { "--window-id", "5 " }, nullptr, BAD, 0, 0, "'5 '" },
   { { "--style", "3 --image 1" }, nullptr, BAD, 0, 0, "'3 --image 1'" },
   { many_fps_then_bogus(), nullptr, BAD, 0, 0, "'--bogus'" },
   /* two targets where neither wins */
   { { "--root", "--window" }, nullptr, BAD, 0, 0, "--root" },
   { { "-window", "--style", "3", "-root" }, "0x99", BAD, 0, 0, "--root" },
   { { "--window", "--window-id", "5" }, nullptr, BAD, 0, 0, "--window-id" },
   /* a usage error wins over --help, before it or after it */
   { { "extra", "--help" }, nullptr, BAD, 0, 0, "'extra'" },
   { { "--help", "extra" }, nullptr, BAD, 0, 0, "'extra'" },
   { { "--bogus", "--help" }, nullptr, BAD, 0, 0, "'--bogus'" },
   { { "--help", "--bogus" }, nullptr, BAD, 0, 0, "'--bogus'" },
   { { "-help", "--window-id", "0x" }, nullptr, BAD, 0, 0, "'0x'" },
   { { "-visual", std::string(994, 'V'), "--window-id", "0x2000019x" }, nullptr,
     BAD, 0, 0, "'0x2000019x'" },
};

/* join:
 *  The arguments as the process entry joins them for the switch.
 */
std::string join(const std::vector<std::string> &args)
{
   // Arguments are separated by single spaces with none leading, so {"/p", "1234"} becomes "/p
   // 1234" and an empty list becomes "".
   std::string line;
   for (size_t i = 0; i < args.size(); i++)
      line += (i ? " " : "") + args[i];
   return line;
}

TEST(CommandLine, EachLineGetsItsOneMeaning)
{
   // The switch parse, host parse and error check are all driven from the one table, so each row
   // is checked against exactly one of them.
   for (const line_case &c : line_cases) {
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), "lumidaisy");
      std::vector<char *> argv = argv_of(args);
      // Only the first 80 characters are shown, since some rows carry arguments of 995 to 2001
      // characters that would flood a failure message.
      std::string shown = join(c.args).substr(0, 80);
      bool host = host_mode_requested((int)argv.size(), argv.data(), c.env);

      // host_mode_requested must say host for every HOST, HELP and BAD row, so usage errors are
      // produced by the host parser, not the switch parser.
      ASSERT_EQ(host, c.kind != SWITCH) << shown;
      if (!host) {
         std::string line = join(c.args);
         // Starting the parent at 999, which no row expects, catches a parser that leaves it
         // untouched where 0 is expected.
         HWND parent = 999;
         EXPECT_EQ(parse_command_line(line.c_str(), &parent), c.what) << shown;
         EXPECT_EQ(parent, (HWND)c.id) << shown;
         continue;
      }

      host_options opt;
      char err[256] = "";
      int r = parse_host_command_line((int)argv.size(), argv.data(), c.env, &opt, err, sizeof(err));
      if (c.kind == BAD) {
         EXPECT_EQ(r, -1) << shown;
         // The check is only that the culprit's text appears somewhere in the message; quotes in
         // `named` make it match the quoted form.
         EXPECT_NE(strstr(err, c.named), nullptr) << shown << ": " << err;
         // A refusal must be a single line.
         EXPECT_EQ(strchr(err, '\n'), nullptr) << err;
         continue;
      }
      ASSERT_EQ(r, 0) << shown << ": " << err;
      // help is set only for HELP rows. target and window_id are compared only for HOST rows,
      // since a HELP result is not held to them.
      EXPECT_EQ(opt.help, c.kind == HELP) << shown;
      if (c.kind == HOST) {
         EXPECT_EQ(opt.target, c.what) << shown;
         EXPECT_EQ(opt.window_id, c.id) << shown;
      }
   }
}

TEST(HostCommandLine, WindowIdsInHexAndDecimal)
{
   // Hex with 0x or 0X and plain decimal are both accepted up to 0xffffffff. Zero, signs, blanks,
   // trailing junk, a bare "0x" and anything past 32 bits are refused.
   struct { const char *text; bool ok; unsigned long id; } cases[] = {
      { "0x1a00005", true, 0x1a00005 }, { "0X1A00005", true, 0x1a00005 }, { "27262981", true, 27262981 },
      { "4294967295", true, 4294967295UL }, { "0xffffffff", true, 0xffffffffUL },
      { "0", false, 0 }, { "0x0", false, 0 }, { "0x", false, 0 }, { "", false, 0 }, { "-5", false, 0 },
      { " 5", false, 0 }, { "5 ", false, 0 }, { "12ab", false, 0 }, { "0x100000000", false, 0 },
      { "99999999999999999999999", false, 0 }, { "+5", false, 0 },
   };
   for (const auto &c : cases) {
      unsigned long id = 0;
      EXPECT_EQ(parse_window_id(c.text, &id) == 0, c.ok) << c.text;
      // The id is compared only for accepted input, since nothing is expected of it on refusal.
      if (c.ok) {
         EXPECT_EQ(id, c.id) << c.text;
      }
   }
}

// Exact-name linear search over setting_rows, giving -1 when no row has the flag.
int row_of_flag(const char *flag)
{
   for (int i = 0; i < setting_row_count; i++)
      if (strcmp(setting_rows[i].flag.name, flag) == 0)
         return i;
   return -1;
}

// Takes args by value so inserting argv[0] leaves the caller's vector alone; the local args
// outlive every use of argv. err is filled only when given.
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
   // With --root and no environment window, window_id stays 0.
   host_options o = parse({ "--root" }, nullptr, &r);
   EXPECT_EQ(r, 0);
   EXPECT_EQ(o.target, HOST_TARGET_ROOT);
   EXPECT_EQ(o.window_id, 0u);

   // With -root, the window comes from the environment value, read as hex or decimal (4194310
   // below).
   o = parse({ "-root" }, "0x1a00005", &r);
   EXPECT_EQ(o.target, HOST_TARGET_ROOT);
   EXPECT_EQ(o.window_id, 0x1a00005u);

   o = parse({ "--root" }, "4194310", &r);
   EXPECT_EQ(o.window_id, 4194310u);

   // --window-id wins over --root in either order and over the environment. By contrast, --root
   // together with --window is refused in the table.
   o = parse({ "--root", "--window-id", "0x42" }, "0x99", &r);
   EXPECT_EQ(o.target, HOST_TARGET_ID) << "the id wins over --root";
   EXPECT_EQ(o.window_id, 0x42u);

   o = parse({ "--window-id=66", "-root" }, nullptr, &r);
   EXPECT_EQ(o.target, HOST_TARGET_ID);
   EXPECT_EQ(o.window_id, 66u);

   // --window or any plain option chooses the own window even when the environment names one.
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
   // Mixes one- and two-dash spellings, "=" and separate values, and values such as -1 and 0, so
   // "-1" after --direction is taken as a value and not an option.
   host_options o = parse({ "-root", "-fps", "--install", "-visual", "default", "--style", "3",
                            "-image=1", "--direction", "-1", "--image-direction", "0",
                            "--emboss-distance", "300", "-moire-steps", "0", "--total-colors", "99",
                            "--color", "3:1,-2,300", "--speed=1000", "-smooth" }, nullptr, &r);
   ASSERT_EQ(r, 0);
   EXPECT_TRUE(o.visual_ignored);
   const struct { const char *flag; int value; } given[] = {
      { "--style", 3 }, { "--image", 1 }, { "--direction", -1 }, { "--image-direction", 0 },
      { "--emboss-distance", 300 }, { "--moire-steps", 0 }, { "--total-colors", 99 },
      { "--speed", 1000 }, { "--smooth", 1 },
   };
   // given must cover every setting row, so adding a row without adding a case here fails this
   // assert.
   ASSERT_EQ(sizeof(given) / sizeof(given[0]), (size_t)setting_row_count) << "a setting without a case";
   for (const auto &g : given) {
      int row = row_of_flag(g.flag);
      ASSERT_GE(row, 0) << g.flag;
      EXPECT_TRUE(o.flags.set[row]) << g.flag;
      EXPECT_EQ(o.flags.value[row], g.value) << g.flag;
   }
   // --color I:R,G,B sets only entry I, with negative and large components kept as given; entry 0
   // stays unset.
   EXPECT_TRUE(o.flags.color[3].set && o.flags.color[3].r == 1 && o.flags.color[3].g == -2 &&
               o.flags.color[3].b == 300);
   EXPECT_FALSE(o.flags.color[0].set);
}

TEST(HostCommandLine, BadOptionsNameWhatIsWrong)
{
   // Covers a missing value at the end, an empty value, non-integers, a value glued with "=" onto
   // flags that take none (--smooth, --fps), a color with too few parts, and an unusable
   // environment value.
   struct { std::vector<std::string> args; const char *env; const char *named; } cases[] = {
      { { "--bogus" }, nullptr, "--bogus" },
      { { "--root", "--style" }, nullptr, "--style" },
      { { "--style", "1.5" }, nullptr, "1.5" },
      { { "--total-colors", "" }, nullptr, "--total-colors" },
      { { "--speed", "fast" }, nullptr, "fast" },
      { { "--speed", "150%" }, nullptr, "150%" },
      { { "--speed" }, nullptr, "--speed" },
      { { "--smooth=1" }, nullptr, "--smooth" },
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

/* lumidaisy --help: the usage from the tables, exit 0, no display needed. */
TEST(Usage, HelpPrintsEveryOptionAndExitsZero)
{
   // Both spellings of help must exit 0, with DISPLAY and XSCREENSAVER_WINDOW named in
   // run_process's second list.
   for (const char *help : { "--help", "-help" }) {
      std::string out;
      ASSERT_EQ(run_process({ LUMIDAISY_BIN, help }, { "DISPLAY", "XSCREENSAVER_WINDOW" }, 30000, &out), 0)
         << out;
      for (int i = 0; i < setting_row_count; i++) {
         const setting_row &row = setting_rows[i];
         // A row's usage text is its flag name, then a space and its value placeholder when the
         // row has one.
         std::string line = std::string(row.flag.name) + (row.flag.value ? " " : "") +
                            (row.flag.value ? row.flag.value : "");
         size_t at = out.find(line);
         ASSERT_NE(at, std::string::npos) << line << " missing from:\n" << out;
         // The help text must be on the same output line as the flag. If no newline follows, find
         // gives npos and substr keeps the rest of the output.
         std::string rest = out.substr(at, out.find('\n', at) - at);
         EXPECT_NE(rest.find(row.flag.help), std::string::npos) << rest;
      }
      // "--window " carries a trailing space so that "--window-id ID" cannot satisfy it.
      for (const char *opt : { "--color I:R,G,B", "--root", "--window-id ID", "--window ", "--visual NAME",
                               "--fps", "--install", "--help", "/s", "/p ID", "/c" })
         EXPECT_NE(out.find(opt), std::string::npos) << opt;
   }
}

/* The program itself: a usage error wins over --help wherever --help
 * stands, with one line on stderr and 2; --backend's long value is cut
 * like any other culprit. */
TEST(Usage, AUsageErrorWinsOverHelpInEitherOrder)
{
   const std::string huge(131000, 'w');   /* just within one argument's limit */
   // --help beside a valid host option still exits 0 with the usage; any usage error exits 2,
   // whichever side of --help it stands on.
   const struct { std::vector<std::string> args; int code; const char *named; } cases[] = {
      { { "--help", "--root" }, 0, "usage:" },
      { { "--root", "-help" }, 0, "usage:" },
      { { "extra", "--help" }, 2, "'extra'" },
      { { "--help", "extra" }, 2, "'extra'" },
      { { "--bogus", "--help" }, 2, "'--bogus'" },
      { { "--help", "--bogus" }, 2, "'--bogus'" },
      { { "--root", "--window" }, 2, "--window and --root" },
      { { "--help", "--backend=mir" }, 2, "--backend" },
      { { "--backend=mir", "--help" }, 2, "--backend" },
      { { "--help", "--" + huge }, 2, "unknown option" },
      { { "/s", "--backend", huge }, 2, "--backend" },
      { { "-backend=" + huge, "/s" }, 2, "--backend" },
   };
   for (const auto &c : cases) {
      std::string out, shown = join(c.args).substr(0, 40);
      std::vector<std::string> argv = c.args;
      argv.insert(argv.begin(), LUMIDAISY_BIN);
      ASSERT_EQ(run_process(argv, { "DISPLAY", "XSCREENSAVER_WINDOW" }, 30000, &out), c.code) << shown << ":\n" << out.substr(0, 400);
      EXPECT_NE(out.find(c.named), std::string::npos) << shown << ": " << out.substr(0, 400);
      if (c.code == 2) {
         // The only newline must be the last byte, so the error is exactly one line.
         EXPECT_EQ(out.find('\n'), out.size() - 1) << shown << ": not one line";
         // At most 300 bytes, so a 131000-character culprit or --backend value must be shortened
         // in the message.
         EXPECT_LE(out.size(), 300u) << shown << ": the culprit was not cut";
      }
   }
}

TEST(HostPhase, FollowsTheWallClockAtTheSaversPace)
{
   // The worked values fit floor(ms * 23 / 1000) mod 256: 999 ms gives 22.977, so 22, and 1000 ms
   // gives 23.
   EXPECT_EQ(host_phase(0), 0);
   EXPECT_EQ(host_phase(999), 22);
   EXPECT_EQ(host_phase(1000), 23);
   long long base = 1797500000000LL;   /* some moment in 2026 */
   int step = 0, changes = 0;
   // Every phase must lie in 0..255 and change by one step at most, wrapping 255 to 0.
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
   // base * 23 / 1000 is exactly 41342500000000, so base sits on a step boundary and the 230th
   // step would fall at base + 10000, which the loop excludes.
   EXPECT_EQ(changes, 229);   /* 23 a second; the 230th falls on the end */
}

/* At any speed one step at a time, speed percent of 23 a second, the
 * fraction of the step growing from 0 within it; 100 is the pace above. */
TEST(HostPhase, FollowsTheSpeedExactly)
{
   // Speed scales the 23 a second. 25% at 1000 ms is 5.75, so 5. 400% at 249 ms is 22.908, so 22.
   // 400% at 2783 ms is 256.036, which wraps to 0. 37% at 100000 ms is 851, taken mod 256.
   struct { int speed; long long ms; int phase; } worked[] = {
      { 100, 1000, 23 }, { 25, 1000, 5 }, { 25, 4000, 23 }, { 50, 2000, 23 }, { 200, 500, 23 },
      { 400, 250, 23 }, { 400, 249, 22 }, { 400, 2783, 0 },   /* 256.036 steps */
      { 37, 100000, 851 % 256 },
   };
   for (const auto &w : worked)
      EXPECT_EQ(host_phase(w.ms, w.speed), w.phase) << w.speed << "% at " << w.ms << " ms";

   long long base = 1797500000000LL;
   for (int speed : { 25, 50, 100, 200, 400 }) {
      // Phase and fraction at base are the starting point, so the first millisecond compared is
      // base + 1.
      int step = host_phase(base, speed), frac = host_fraction(base, speed), changes = 0;
      for (long long ms = base + 1; ms < base + 10000; ms++) {
         int now = host_phase(ms, speed), f = host_fraction(ms, speed);
         // The fraction must stay in [0, BLEND_ONE).
         ASSERT_TRUE(f >= 0 && f < BLEND_ONE) << speed << "% at " << ms;
         // A step change must advance the phase by one, wrapping at 256, and drop the fraction.
         // Otherwise the fraction must strictly grow each millisecond.
         if (now != step) {
            ASSERT_EQ(now, (step + 1) % 256) << speed << "%: one step at a time";
            ASSERT_LT(f, frac) << speed << "%: the fraction starts anew";
            changes++;
         }
         else {
            ASSERT_GT(f, frac) << speed << "%: the fraction grows within a step";
         }
         // At 100%, the two-argument form must agree with the one-argument form at every
         // millisecond.
         if (speed == 100) {
            ASSERT_EQ(now, host_phase(ms));
         }
         step = now;
         frac = f;
      }
      // 10 s at speed% of 23 a second gives 23 * speed / 10 steps in integer division, e.g. 57 for
      // 57.5 at 25%. The tolerance of 1 absorbs that rounding and where base falls within a step.
      EXPECT_NEAR(changes, 23 * speed / 10, 1) << speed << "%";
   }
}

}  // namespace
