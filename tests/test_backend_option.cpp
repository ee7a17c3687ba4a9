/* The --backend option: taken out of the arguments, whatever its place,
 * so that the modes read the rest as before. */
#include "app/modes.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

struct backend_case {
   const char *line;   /* the arguments after the program's name, split at blanks */
   int choice;
   const char *rest;   /* what is left, joined by blanks */
};

class BackendOption : public ::testing::TestWithParam<backend_case> {};

/* a name far longer than any line should hold */
const std::string long_line = "/s --backend=" + std::string(131072, 'm');

TEST_P(BackendOption, ChoiceAndTheArgumentsLeft)
{
   const backend_case c = GetParam();
   std::vector<std::string> words = { "lumidaisy" };
   std::istringstream in(c.line);
   for (std::string w; in >> w;)
      words.push_back(w);
   std::vector<char *> argv;
   for (std::string &w : words)
      argv.push_back(&w[0]);
   std::vector<char *> kept(argv.size() + 1, nullptr);
   int kept_count = -1;

   std::string shown = std::string(c.line).substr(0, 40);

   ::testing::internal::CaptureStderr();
   int choice = take_backend_option((int)argv.size(), argv.data(), kept.data(), &kept_count);
   std::string told = ::testing::internal::GetCapturedStderr();
   EXPECT_EQ(choice, c.choice) << shown;
   if (c.choice == SAVER_BACKEND_BAD) {
      /* one line naming the option, its culprit cut as every usage error's */
      EXPECT_EQ(told.compare(0, 22, "lumidaisy: --backend t"), 0) << told.substr(0, 300);
      EXPECT_EQ(told.find('\n'), told.size() - 1) << shown;
      EXPECT_LE(told.size(), 300u) << shown;
      return;
   }
   EXPECT_EQ(told, "") << shown;
   ASSERT_GE(kept_count, 1) << shown;
   EXPECT_STREQ(kept[0], "lumidaisy");
   EXPECT_EQ(kept[kept_count], nullptr);
   std::string rest;
   for (int a = 1; a < kept_count; a++)
      rest += (a > 1 ? " " : "") + std::string(kept[a]);
   EXPECT_EQ(rest, c.rest) << shown;
}

INSTANTIATE_TEST_SUITE_P(Lines, BackendOption, ::testing::Values(
   backend_case{ "/s", SAVER_BACKEND_AUTO, "/s" },
   backend_case{ "", SAVER_BACKEND_AUTO, "" },
   backend_case{ "/s --backend=wayland", SAVER_BACKEND_WAYLAND, "/s" },
   backend_case{ "--backend=x11 /s", SAVER_BACKEND_X11, "/s" },
   backend_case{ "--backend wayland /s", SAVER_BACKEND_WAYLAND, "/s" },
   backend_case{ "--backend=x11", SAVER_BACKEND_X11, "" },
   backend_case{ "--root --backend=x11 --style 3", SAVER_BACKEND_X11, "--root --style 3" },
   backend_case{ "/p 123", SAVER_BACKEND_AUTO, "/p 123" },
   backend_case{ "--backends=x11", SAVER_BACKEND_AUTO, "--backends=x11" },   /* another option */
   backend_case{ "/s x--backend=x11", SAVER_BACKEND_AUTO, "/s x--backend=x11" },
   backend_case{ "/s --backend=mir", SAVER_BACKEND_BAD, "" },
   backend_case{ "/s --backend=", SAVER_BACKEND_BAD, "" },
   backend_case{ "/s --backend", SAVER_BACKEND_BAD, "" },
   backend_case{ "/s --backend=X11", SAVER_BACKEND_BAD, "" },
   /* one dash, as every long option takes */
   backend_case{ "-backend=x11 /s", SAVER_BACKEND_X11, "/s" },
   backend_case{ "-backend wayland /s", SAVER_BACKEND_WAYLAND, "/s" },
   backend_case{ "--root -backend x11 -style 3", SAVER_BACKEND_X11, "--root -style 3" },
   backend_case{ "-backends=x11", SAVER_BACKEND_AUTO, "-backends=x11" },
   backend_case{ "---backend=x11", SAVER_BACKEND_AUTO, "---backend=x11" },
   backend_case{ "/s -backend=mir", SAVER_BACKEND_BAD, "" },
   backend_case{ "/s -backend", SAVER_BACKEND_BAD, "" },
   backend_case{ long_line.c_str(), SAVER_BACKEND_BAD, "" }
));
