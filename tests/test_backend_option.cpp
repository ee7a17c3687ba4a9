/* The --backend option: taken out of the command line, whatever its place,
 * so that the modes read the rest as before. */
#include "app/modes.h"

#include <gtest/gtest.h>
#include <string.h>

struct backend_case {
   const char *line;
   int choice;
   const char *rest;
};

class BackendOption : public ::testing::TestWithParam<backend_case> {};

TEST_P(BackendOption, ChoiceAndTheLineLeft)
{
   const backend_case c = GetParam();
   char line[256];

   snprintf(line, sizeof(line), "%s", c.line);
   EXPECT_EQ(take_backend_option(line), c.choice) << c.line;
   if (c.choice != SAVER_BACKEND_BAD) {
      EXPECT_STREQ(line, c.rest) << c.line;
   }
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
   backend_case{ "/s --backend=X11", SAVER_BACKEND_BAD, "" }
));
