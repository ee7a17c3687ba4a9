/* The entry's command-line parse: mode letter and parent handle. */
#include "app/modes.h"

#include <gtest/gtest.h>

namespace {

struct parse_case {
   const char *cmdline;
   int letter;
   HWND parent;
};

/* What a handle that cannot name a window becomes. */
const HWND BAD_HANDLE = (HWND)(intptr_t)-1;

const parse_case cases[] = {
   { "",          0,   0 },
   { "s",         's', 0 },
   { "/s",        's', 0 },
   { "-s",        's', 0 },
   { "/S",        's', 0 },
   { "/a",        'a', 0 },
   { "//s",       '/', 0 },      /* only the first slash is skipped */
   { "/c",        'c', 0 },      /* the active window: none */
   { "/c:1234",   'c', 1234 },
   { "/C 1234",   'c', 1234 },
   { "/p 1234",   'p', 1234 },
   { "/P:1234",   'p', 1234 },
   { "/p1234",    'p', 0 },      /* no separator: active window */
   { "/p",        'p', 0 },
   { "/p:",       'p', 0 },      /* atoi of nothing */
   { "/p   77",   'p', 77 },     /* atoi skips blanks */
   { "/p 12abc",  'p', 12 },
   { "p 5",       'p', 5 },
   { "/p 4294967295", 'p', 4294967295UL },   /* the largest id that fits */
   { "/p 4294967296", 'p', BAD_HANDLE },     /* does not fit: no wrap to 0 */
   { "/p 4294967298", 'p', BAD_HANDLE },
   { "/c 123456789012345678901234567890", 'c', BAD_HANDLE },
   { "/p -5",     'p', BAD_HANDLE },
   { "-",         0,   0 },
   { "/\xe9",     (signed char)0xe9, 0 },  /* bytes above 127 stay negative */
};

TEST(CommandLine, LetterAndParent)
{
   for (const parse_case &c : cases) {
      HWND parent = 999;
      int letter = parse_command_line(c.cmdline, &parent);
      EXPECT_EQ(letter, c.letter) << "command line \"" << c.cmdline << "\"";
      EXPECT_EQ(parent, c.parent) << "command line \"" << c.cmdline << "\"";
   }
}

}  // namespace
