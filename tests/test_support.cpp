/* The tests' own helpers: removing a folder never reaches through a link,
 * and a wait reports what it saw last.
 */
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Gives the permission bits, including setuid, setgid and sticky, of what path names; stat follows
// links, so a link reports its target's mode, and a failed stat gives (mode_t)-1, which matches no
// expected mode.
mode_t mode_of(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : (mode_t)-1;
}

// Each test gets two fresh folders: doomed is the one cleared, and outside holds what links from
// doomed point at; TearDown clears both whatever the test left behind.
class RemoveTree : public ::testing::Test {
protected:
   std::string outside, doomed;
   void SetUp() override
   {
      outside = make_temp_dir();
      doomed = make_temp_dir();
      ASSERT_FALSE(outside.empty());
      ASSERT_FALSE(doomed.empty());
   }
   void TearDown() override
   {
      remove_tree(doomed);
      remove_tree(outside);
   }
};

TEST_F(RemoveTree, LeavesWhatItsLinksNameAsItWas)
{
   /* a file and a folder outside, with modes a clean-up must not touch */
   std::string file = outside + "/program", folder = outside + "/folder";
   write_file(file, "x");
   ASSERT_EQ(chmod(file.c_str(), 0755), 0);
   ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
   std::string inner = doomed + "/sub";
   ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
   ASSERT_EQ(symlink(file.c_str(), (doomed + "/to-file").c_str()), 0);
   ASSERT_EQ(symlink(file.c_str(), (inner + "/to-file").c_str()), 0);
   ASSERT_EQ(symlink(folder.c_str(), (doomed + "/to-folder").c_str()), 0);
   // A link back to the parent folder: a removal that followed it would walk into outside and
   // clear or chmod its contents.
   ASSERT_EQ(symlink(outside.c_str(), (inner + "/to-parent").c_str()), 0);

   remove_tree(doomed);

   EXPECT_FALSE(path_exists(doomed));
   EXPECT_EQ(mode_of(file), 0755u) << "the file behind a link changed mode";
   EXPECT_EQ(mode_of(folder), 0555u) << "the folder behind a link changed mode";
   EXPECT_EQ(read_file(file), "x");
   EXPECT_TRUE(path_exists(folder));
   // The expected 0700 is the mode outside had from make_temp_dir.
   EXPECT_EQ(mode_of(outside), 0700u) << "the folder a link names changed mode";
   // Gives the read-only folder back a writable mode before TearDown removes outside.
   ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

TEST_F(RemoveTree, RemovesReadOnlyFoldersAndTheLinkGivenItself)
{
   std::string sub = doomed + "/a", deeper = sub + "/b";
   ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
   ASSERT_EQ(mkdir(deeper.c_str(), 0755), 0);
   write_file(deeper + "/f", "y");
   // No search or read right on deeper, and no write right on sub: the removal must regain these
   // rights to empty them.
   ASSERT_EQ(chmod(deeper.c_str(), 0), 0);
   ASSERT_EQ(chmod(sub.c_str(), 0500), 0);
   remove_tree(doomed);
   EXPECT_FALSE(path_exists(doomed));

   /* given a link, it removes the link only */
   std::string link = outside + "/link", target = outside + "/target";
   ASSERT_EQ(mkdir(target.c_str(), 0750), 0);
   write_file(target + "/kept", "z");
   ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
   // Given the link itself, only the link goes; the target folder keeps its file and its 0750
   // mode.
   remove_tree(link);
   EXPECT_FALSE(path_exists(link));
   EXPECT_EQ(read_file(target + "/kept"), "z");
   EXPECT_EQ(mode_of(target), 0750u);
}

TEST(Wait, ReturnsOnceTheConditionHoldsWithWhatItSaw)
{
   int calls = 0;
   std::string seen;
   // The condition writes a note on each call; wait_for keeps calling until it returns true, and
   // seen must hold the note of the final call, here the fifth.
   EXPECT_TRUE(wait_for([&](std::string *note) {
                           *note = "call " + std::to_string(++calls);
                           return calls == 5;
                        }, 60000, &seen));
   EXPECT_EQ(calls, 5);
   EXPECT_EQ(seen, "call 5");
}

TEST(Wait, GivesUpAtTheDeadlineWithTheLastNote)
{
   int calls = 0;
   std::string seen;
   // Never true, so the 100 ms deadline ends it; at least two calls show that it polls rather than
   // checking once, and seen holds the last call's note.
   EXPECT_FALSE(wait_for([&](std::string *note) {
                            *note = "call " + std::to_string(++calls);
                            return false;
                         }, 100, &seen));
   EXPECT_GE(calls, 2);
   EXPECT_EQ(seen, "call " + std::to_string(calls));
   // The form without a note also reports false at its deadline.
   EXPECT_FALSE(wait_until([] { return false; }, 10));
}

TEST(Evidence, TailKeepsTheLastLines)
{
   // Keeps the last n lines with their newlines; an unterminated last line counts as a line, fewer
   // lines than n gives all of them, and empty input gives empty output.
   EXPECT_EQ(tail_lines("a\nb\nc\n", 2), "b\nc\n");
   EXPECT_EQ(tail_lines("a\nb\nc", 2), "b\nc");
   EXPECT_EQ(tail_lines("a\nb\n", 5), "a\nb\n");
   EXPECT_EQ(tail_lines("", 3), "");
}

TEST(Evidence, KeepsTheScreenTheWindowsWithTheFocusAndTheOutput)
{
   xvfb_server server{};
   ASSERT_TRUE(xvfb_start(&server, 320, 240, 24));
   std::string tmp = make_temp_dir();
   setenv("LUMIDAISY_TEST_ARTIFACTS", (tmp + "/artifacts").c_str(), 1);
   Display *d = XOpenDisplay(server.display.c_str());
   ASSERT_NE(d, nullptr);
   Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 5, 6, 70, 80, 0, 0, 0);
   XStoreName(d, win, "named one");
   XMapWindow(d, win);
   XSync(d, False);
   // Focus may only go to a viewable window, so this waits until the named window is found before
   // setting it.
   ASSERT_TRUE(wait_until([&] { return x_wait_window(server.display, "named one", 0) == win; }, 30000));
   XSetInputFocus(d, win, RevertToNone, CurrentTime);
   XSync(d, False);
   std::string log = tmp + "/program.log";
   std::string many;
   for (int i = 0; i < 300; i++)
      many += "line " + std::to_string(i) + "\n";
   write_file(log, many);

   // The case name's slash becomes an underscore in the folder name, and a log that does not exist
   // is skipped.
   std::string dir = keep_evidence("Suite.Case/1", server.display, { log, tmp + "/missing.log" });
   EXPECT_EQ(dir, tmp + "/artifacts/Suite.Case_1");
   std::string windows = read_file(dir + "/windows.txt");
   char line[128];
   // Expected windows.txt line: id, map state, geometry WxH+X+Y, quoted name, then the focus mark.
   snprintf(line, sizeof(line), "0x%lx viewable 70x80+5+6 \"named one\" focus\n", (unsigned long)win);
   EXPECT_NE(windows.find(line), std::string::npos) << windows;
   std::string bmp = read_file(dir + "/screen.bmp");
   // A 54-byte header plus 24-bit pixels: 320 * 3 = 960 bytes a row (a multiple of 4, so no
   // padding) times 240 rows = 230400.
   EXPECT_EQ(bmp.size(), 54u + 320 * 3 * 240);
   EXPECT_EQ(bmp.compare(0, 2, "BM"), 0);
   std::string kept = read_file(dir + "/program.log");
   EXPECT_EQ(kept.compare(0, 9, "line 100\n"), 0) << kept.substr(0, 40);
   EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 200);
   EXPECT_FALSE(path_exists(dir + "/missing.log"));

   XCloseDisplay(d);
   unsetenv("LUMIDAISY_TEST_ARTIFACTS");
   xvfb_stop(&server);
   remove_tree(tmp);
}

}  // namespace
