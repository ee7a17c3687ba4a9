/* The single-instance lock and the screenshot's choice of a free name. */
#include "app/saver.h"
#include "platform/winapi.h"
#include "scene/scene.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

/* A lock name of this test process's own, so a saver running on the same
 * machine is never disturbed. */
std::string lock_name(const char *what)
{
   char text[96];
   snprintf(text, sizeof(text), "lumidaisy test %d %s", (int)getpid(), what);
   return text;
}

/* Runs body in a child process and returns its exit code. */
template <typename F>
int in_child(F body)
{
   pid_t pid = fork();
   if (pid == 0)
      _exit(body());
   int status = 0;
   waitpid(pid, &status, 0);
   return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SingleInstanceLock, SecondHolderSeesAlreadyExistsUntilReleased)
{
   std::string name = lock_name("second");

   HANDLE first = CreateMutexA(NULL, TRUE, name.c_str());
   ASSERT_NE(first, nullptr);
   EXPECT_EQ(GetLastError(), 0u);

   /* Another process of the same user. */
   EXPECT_EQ(in_child([&] {
      HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
      return (h != NULL && GetLastError() == ERROR_ALREADY_EXISTS) ? 0 : 1;
   }), 0);

   /* A different name is a different lock. */
   EXPECT_EQ(in_child([&] {
      HANDLE h = CreateMutexA(NULL, TRUE, lock_name("other").c_str());
      return (h != NULL && GetLastError() == 0) ? 0 : 1;
   }), 0);

   EXPECT_TRUE(ReleaseMutex(first));
   EXPECT_FALSE(ReleaseMutex(first));

   EXPECT_EQ(in_child([&] {
      HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
      return (h != NULL && GetLastError() == 0) ? 0 : 1;
   }), 0);
}

TEST(SingleInstanceLock, KilledHolderLeavesItFree)
{
   std::string name = lock_name("killed");
   int ready[2];
   ASSERT_EQ(pipe(ready), 0);

   pid_t holder = fork();
   if (holder == 0) {
      HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
      char c = (h && GetLastError() == 0) ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1)
         _exit(1);
      pause();
      _exit(0);
   }
   close(ready[1]);
   char c = 0;
   ASSERT_EQ(read(ready[0], &c, 1), 1);
   close(ready[0]);
   ASSERT_EQ(c, 'y');

   HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
   EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
   (void)h;

   kill(holder, SIGKILL);
   waitpid(holder, NULL, 0);

   h = CreateMutexA(NULL, TRUE, name.c_str());
   ASSERT_NE(h, nullptr);
   EXPECT_EQ(GetLastError(), 0u);
   EXPECT_TRUE(ReleaseMutex(h));
}

TEST(SingleInstanceLock, HandleIsNotInheritedAcrossExec)
{
   std::string name = lock_name("exec");
   HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
   ASSERT_NE(h, nullptr);

   /* A program started by the holder (such as a message box) must not keep
    * the lock alive: once the holder lets go, the lock is free even while
    * the started program still runs. */
   pid_t child = spawn_process({ "sleep", "30" });
   std::string comm = "/proc/" + std::to_string(child) + "/comm";
   for (int waited = 0; waited < 10000 && read_file(comm) != "sleep\n"; waited += 10)
      usleep(10000);
   ASSERT_EQ(read_file(comm), "sleep\n");
   ASSERT_TRUE(ReleaseMutex(h));
   EXPECT_EQ(in_child([&] {
      HANDLE again = CreateMutexA(NULL, TRUE, name.c_str());
      return (again != NULL && GetLastError() == 0) ? 0 : 1;
   }), 0);
   kill_process(child);
}

TEST(SingleInstanceLock, AnotherUserCanNeitherHoldNorBlockOurs)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "needs root to act as a second user";

   std::string name = lock_name("squat");
   int ready[2];
   ASSERT_EQ(pipe(ready), 0);
   uid_t ours = getuid();

   /* A process of another user binds the names a holder of ours would use
    * first, as a squatter would. */
   pid_t squatter = fork();
   if (squatter == 0) {
      if (setuid(65534) != 0)
         _exit(1);
      int bound = 0;
      for (int slot = 0; slot < 3; slot++) {
         struct sockaddr_un addr;
         memset(&addr, 0, sizeof(addr));
         addr.sun_family = AF_UNIX;
         int n = snprintf(addr.sun_path + 1, sizeof(addr.sun_path) - 1, "lumidaisy/%u/%d/%s",
                          (unsigned)ours, slot, name.c_str());
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         if (bind(fd, (struct sockaddr *)&addr,
                  (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + n)) == 0 &&
             listen(fd, 4) == 0)
            bound++;
      }
      char c = (bound == 3) ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1)
         _exit(1);
      pause();
      _exit(0);
   }
   close(ready[1]);
   char c = 0;
   ASSERT_EQ(read(ready[0], &c, 1), 1);
   close(ready[0]);
   ASSERT_EQ(c, 'y');

   HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
   EXPECT_NE(h, nullptr);
   EXPECT_EQ(GetLastError(), 0u) << "the squatter must not count as our holder";

   EXPECT_EQ(in_child([&] {
      HANDLE again = CreateMutexA(NULL, TRUE, name.c_str());
      return (again != NULL && GetLastError() == ERROR_ALREADY_EXISTS) ? 0 : 1;
   }), 0) << "our holder beyond the squatted names must still be found";

   kill(squatter, SIGKILL);
   waitpid(squatter, NULL, 0);

   /* With the squatter gone the first name is free again, but our holder
    * still holds the lock. */
   EXPECT_EQ(in_child([&] {
      HANDLE again = CreateMutexA(NULL, TRUE, name.c_str());
      return (again != NULL && GetLastError() == ERROR_ALREADY_EXISTS) ? 0 : 1;
   }), 0);
   EXPECT_TRUE(ReleaseMutex(h));
}

/* What lies in the folder before the search, and the name it must pick. */
enum entry_kind { REGULAR, FOLDER, DANGLING_LINK, HIDDEN_REGULAR };

struct name_case {
   const char *what;
   std::vector<std::pair<int, entry_kind>> present;
   int expected;
};

void make_entry(const std::string &dir, int n, entry_kind kind)
{
   char path[512];
   snprintf(path, sizeof(path), "%s/lumidaisy%02d.bmp", dir.c_str(), n);
   switch (kind) {
      case REGULAR:
         write_file(path, "x");
         break;
      case HIDDEN_REGULAR:
         write_file(path, "x");
         chmod(path, 0);
         break;
      case FOLDER:
         mkdir(path, 0755);
         break;
      case DANGLING_LINK:
         ASSERT_EQ(symlink("nowhere/at/all", path), 0);
         break;
   }
}

TEST(ScreenshotName, FirstNameTakenByNoEntry)
{
   std::vector<std::pair<int, entry_kind>> hundred;
   for (int n = 0; n < 100; n++)
      hundred.push_back({ n, REGULAR });

   const name_case cases[] = {
      { "empty folder", {}, 0 },
      { "a file", { { 0, REGULAR } }, 1 },
      { "a gap is filled first", { { 0, REGULAR }, { 2, REGULAR } }, 1 },
      { "a folder is taken", { { 0, FOLDER } }, 1 },
      { "a dangling link is taken", { { 0, DANGLING_LINK }, { 1, FOLDER } }, 2 },
      { "an unreadable file is taken", { { 0, HIDDEN_REGULAR } }, 1 },
      { "after 99 comes 100", hundred, 100 },
   };

   for (const name_case &c : cases) {
      std::string dir = make_temp_dir();
      for (const auto &e : c.present)
         make_entry(dir, e.first, e.second);
      snprintf(data_dir, DATA_DIR_SIZE, "%s", dir.c_str());

      char path[1024];
      char expected[1024];
      snprintf(expected, sizeof(expected), "%s/lumidaisy%02d.bmp", dir.c_str(), c.expected);
      EXPECT_EQ(screenshot_path(path, sizeof(path)), 0) << c.what;
      EXPECT_STREQ(path, expected) << c.what;
      remove_tree(dir);
   }
   data_dir[0] = '\0';
}

TEST(ScreenshotName, EdgesOfTheFolder)
{
   char path[1024];

   /* No data folder: the current folder, never the root. */
   data_dir[0] = '\0';
   std::string dir = make_temp_dir();
   char here[1024];
   ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
   ASSERT_EQ(chdir(dir.c_str()), 0);
   write_file("lumidaisy00.bmp", "x");
   EXPECT_EQ(screenshot_path(path, sizeof(path)), 0);
   EXPECT_STREQ(path, "./lumidaisy01.bmp");
   ASSERT_EQ(chdir(here), 0);

   /* A data folder that is not a folder: the search stops at once with a
    * name that cannot be written, instead of looping. */
   std::string file = dir + "/plain";
   write_file(file, "x");
   snprintf(data_dir, DATA_DIR_SIZE, "%s", file.c_str());
   EXPECT_EQ(screenshot_path(path, sizeof(path)), 1);
   EXPECT_EQ(std::string(path), file + "/lumidaisy00.bmp");

   /* A name cut short by the buffer would name the same entry for every
    * number: refused instead. */
   std::string longer(1000, 'd');
   snprintf(data_dir, DATA_DIR_SIZE, "%s", longer.c_str());
   EXPECT_EQ(screenshot_path(path, 1010), -1);

   data_dir[0] = '\0';
   remove_tree(dir);
}

}  // namespace
