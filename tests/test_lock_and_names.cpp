/* The single-instance lock and the screenshot's choice of a free name. */
#include "app/screenshot.h"
#include "platform/winapi.h"
#include "scene/scene.h"
#include "tests/support/allegro_none.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <stdarg.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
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

/* A throwaway local user, made with useradd and removed with userdel. */
struct local_user {
   std::string name;
   uid_t uid = 0;
   gid_t gid = 0;
};

bool make_local_user(local_user *u)
{
   u->name = "ldtest" + std::to_string(getpid());
   if (run_process({ "useradd", "-M", "-N", "-s", "/usr/sbin/nologin", u->name }, {}, 30000) != 0)
      return false;
   struct passwd *pw = getpwnam(u->name.c_str());
   if (!pw)
      return false;
   u->uid = pw->pw_uid;
   u->gid = pw->pw_gid;
   return true;
}

void remove_local_user(const local_user &u)
{
   run_process({ "userdel", u.name }, {}, 30000);
}

/* Removes the user it was given when the test ends, however it ends. */
struct user_remover {
   const local_user *user = nullptr;
   ~user_remover() { if (user) remove_local_user(*user); }
};

/* Points the lock at fresh folders of this test: the runtime folder (0700)
 * and the data folder; restores the environment afterwards. */
class LockFolders : public ::testing::Test {
protected:
   std::string root, runtime, appdata;
   std::string saved_runtime, saved_appdata;
   bool had_runtime = false, had_appdata = false;

   void SetUp() override
   {
      root = make_temp_dir();
      chmod(root.c_str(), 0755);
      runtime = root + "/run";
      appdata = root + "/appdata";
      mkdir(runtime.c_str(), 0700);
      mkdir(appdata.c_str(), 0700);
      if (const char *v = getenv("XDG_RUNTIME_DIR")) { had_runtime = true; saved_runtime = v; }
      if (const char *v = getenv("APPDATA")) { had_appdata = true; saved_appdata = v; }
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("APPDATA", appdata.c_str(), 1);
   }

   void TearDown() override
   {
      if (had_runtime) setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
      else unsetenv("XDG_RUNTIME_DIR");
      if (had_appdata) setenv("APPDATA", saved_appdata.c_str(), 1);
      else unsetenv("APPDATA");
      remove_tree(root);
   }

   static int entries(const std::string &dir)
   {
      int n = 0;
      DIR *d = opendir(dir.c_str());
      while (struct dirent *e = d ? readdir(d) : nullptr)
         n += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
      if (d) closedir(d);
      return n;
   }
};

TEST_F(LockFolders, SecondHolderSeesAlreadyExistsUntilReleased)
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

TEST_F(LockFolders, KilledHolderLeavesItFree)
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

TEST_F(LockFolders, HandleIsNotInheritedAcrossExec)
{
   std::string name = lock_name("exec");
   HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
   ASSERT_NE(h, nullptr);

   /* A program started by the holder (such as a message box) must not keep
    * the lock alive: once the holder lets go, the lock is free even while
    * the started program still runs. */
   pid_t child = spawn_process({ "sleep", "30" });
   std::string comm = "/proc/" + std::to_string(child) + "/comm", seen;
   ASSERT_TRUE(wait_for([&](std::string *note) {
                           *note = "its name is " + read_file(comm);
                           return read_file(comm) == "sleep\n";
                        }, 30000, &seen))
      << "the started program never ran: " << seen;
   ASSERT_TRUE(ReleaseMutex(h));
   EXPECT_EQ(in_child([&] {
      HANDLE again = CreateMutexA(NULL, TRUE, name.c_str());
      return (again != NULL && GetLastError() == 0) ? 0 : 1;
   }), 0);
   kill_process(child);
}

/* attack_lock:
 *  What another user can try against the lock in dir: create, open, link
 *  or lock the lock file, or put a file of theirs there, rounds times.
 *  Returns how many of these succeeded.
 */
int attack_lock(const std::string &dir, const std::string &name, int rounds)
{
   std::string path = dir + "/." + name + ".lock";
   int won = 0;
   for (int r = 0; r < rounds; r++) {
      int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
      if (fd >= 0) {
         won++;
         if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            won++;
      }
      int rd = open(path.c_str(), O_RDONLY);
      won += rd >= 0;
      won += symlink("/tmp", path.c_str()) == 0;
      int other = open((dir + "/squat").c_str(), O_WRONLY | O_CREAT, 0666);
      won += other >= 0;
      /* descriptors stay open: the squatter floods */
      (void)fd;
      (void)rd;
      (void)other;
   }
   return won;
}

/* squat_names:
 *  Binds and listens on the abstract socket names a per-user lock could be
 *  known by (user id, slot, name), as a squatter would. Returns how many
 *  it holds.
 */
int squat_names(uid_t ours, const std::string &name)
{
   int bound = 0;
   for (int slot = 0; slot < 16; slot++) {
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
   return bound;
}

TEST_F(LockFolders, AnotherUserCanNeitherHoldNorBlockOurs)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "needs root to make a second user";
   local_user other;
   user_remover remover;
   ASSERT_TRUE(make_local_user(&other)) << "useradd failed";
   remover.user = &other;

   std::string name = lock_name("squat");
   int ready[2], go[2];
   ASSERT_EQ(pipe(ready), 0);
   ASSERT_EQ(pipe(go), 0);

   /* The other user attacks before our first start and again, flooding,
    * while our saver holds the lock. */
   uid_t ours = getuid();
   pid_t squatter = fork();
   if (squatter == 0) {
      if (setgid(other.gid) != 0 || setuid(other.uid) != 0)
         _exit(1);
      if (squat_names(ours, name) != 16)
         _exit(1);
      char c = attack_lock(runtime, name, 3) + attack_lock(appdata, name, 3) == 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1)
         _exit(1);
      c = attack_lock(runtime, name, 500) + attack_lock(appdata, name, 500) == 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1)
         _exit(1);
      pause();
      _exit(0);
   }
   char c = 0;
   ASSERT_EQ(read(ready[0], &c, 1), 1);
   EXPECT_EQ(c, 'y') << "the other user got at the lock before we started";

   HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
   EXPECT_NE(h, nullptr);
   EXPECT_EQ(GetLastError(), 0u) << "the other user blocked our lock";

   ASSERT_EQ(write(go[1], "g", 1), 1);
   ASSERT_EQ(read(ready[0], &c, 1), 1);
   EXPECT_EQ(c, 'y') << "the other user got at the lock while we held it";

   EXPECT_EQ(in_child([&] {
      HANDLE again = CreateMutexA(NULL, TRUE, name.c_str());
      return (again != NULL && GetLastError() == ERROR_ALREADY_EXISTS) ? 0 : 1;
   }), 0) << "our holder must still be found";

   kill(squatter, SIGKILL);
   waitpid(squatter, NULL, 0);
   EXPECT_EQ(in_child([&] {
      HANDLE again = CreateMutexA(NULL, TRUE, name.c_str());
      return (again != NULL && GetLastError() == ERROR_ALREADY_EXISTS) ? 0 : 1;
   }), 0);
   EXPECT_TRUE(ReleaseMutex(h));
   EXPECT_EQ(entries(runtime), 0) << "the lock file stays after release";
   close(ready[0]); close(ready[1]); close(go[0]); close(go[1]);
}

TEST_F(LockFolders, OnlyAFolderNobodyElseCanWriteHoldsTheLockFile)
{
   std::string name = lock_name("folders");
   local_user other;
   user_remover remover;
   bool have_other = geteuid() == 0 && make_local_user(&other);
   if (have_other)
      remover.user = &other;

   struct folder_case {
      const char *what;
      mode_t mode;
      bool others;        /* owned by another user */
      const char *holder; /* "run", "appdata" or nothing */
   } cases[] = {
      { "a private runtime folder", 0700, false, "run" },
      { "a world-writable runtime folder", 01777, false, "appdata" },
      { "a runtime folder others may enter", 0755, false, "appdata" },
      { "a runtime folder of another user", 0700, true, "appdata" },
   };
   for (const folder_case &c : cases) {
      SCOPED_TRACE(c.what);
      if (c.others && !have_other)
         continue;
      chmod(runtime.c_str(), c.mode);
      if (chown(runtime.c_str(), c.others ? other.uid : 0, (gid_t)-1) != 0 && c.others)
         continue;
      HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(GetLastError(), 0u);
      bool in_run = path_exists(runtime + "/." + name + ".lock");
      bool in_appdata = path_exists(appdata + "/." + name + ".lock");
      EXPECT_EQ(in_run, strcmp(c.holder, "run") == 0);
      EXPECT_EQ(in_appdata, strcmp(c.holder, "appdata") == 0);
      EXPECT_TRUE(ReleaseMutex(h));
      if (geteuid() == 0) {
         EXPECT_EQ(chown(runtime.c_str(), 0, (gid_t)-1), 0);
      }
   }

   /* Without a private runtime folder, the data folder holds it when no
    * other user can write there (a group of the user's own, named as the
    * user with no other members, may); else the home folder does. */
   struct passwd *pw = getpwuid(geteuid());
   struct group *own = pw ? getgrgid(pw->pw_gid) : nullptr;
   bool private_group = own && strcmp(own->gr_name, pw->pw_name) == 0 &&
                        (!own->gr_mem || !own->gr_mem[0]);
   struct stat home;
   bool home_private = pw && stat(pw->pw_dir, &home) == 0 && home.st_uid == geteuid() &&
                       (home.st_mode & 002) == 0 && ((home.st_mode & 020) == 0 || private_group);
   struct data_case {
      const char *what;
      mode_t mode;
      gid_t group;
      bool holds;
   } data_cases[] = {
      { "group-writable, the user's own group", 0775, pw ? pw->pw_gid : 0, private_group },
      { "group-writable, another group", 0775, (gid_t)(pw ? pw->pw_gid + 4242 : 4242), false },
      { "writable by others", 0757, pw ? pw->pw_gid : 0, false },
   };
   chmod(runtime.c_str(), 01777);
   for (const data_case &c : data_cases) {
      SCOPED_TRACE(c.what);
      if (chown(appdata.c_str(), (uid_t)-1, c.group) != 0)
         continue;
      chmod(appdata.c_str(), c.mode);
      HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
      EXPECT_EQ(h != nullptr, c.holds || home_private);
      EXPECT_EQ(entries(runtime), 0);
      EXPECT_EQ(path_exists(appdata + "/." + name + ".lock"), c.holds);
      if (h) {
         EXPECT_TRUE(ReleaseMutex(h));
      }
   }
   if (pw) {
      EXPECT_EQ(chown(appdata.c_str(), (uid_t)-1, pw->pw_gid), 0);
   }

   /* Neither folder private: the home folder the password database names
    * holds it when it is private, else there is no lock at all rather than
    * one in a folder anybody may write. */
   chmod(runtime.c_str(), 01777);
   chmod(appdata.c_str(), 01777);
   HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
   EXPECT_EQ(h != nullptr, home_private);
   EXPECT_EQ(entries(runtime) + entries(appdata), 0);
   if (h) {
      EXPECT_TRUE(path_exists(std::string(pw->pw_dir) + "/." + name + ".lock"));
      EXPECT_TRUE(ReleaseMutex(h));
      EXPECT_FALSE(path_exists(std::string(pw->pw_dir) + "/." + name + ".lock"));
   }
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
   EXPECT_EQ(screenshot_path(path, sizeof(path)), -1);
   EXPECT_EQ(std::string(path), file + "/lumidaisy00.bmp");

   /* A name cut short by the buffer would name the same entry for every
    * number: refused instead. */
   std::string longer(1000, 'd');
   snprintf(data_dir, DATA_DIR_SIZE, "%s", longer.c_str());
   EXPECT_EQ(screenshot_path(path, 1010), -1);

   data_dir[0] = '\0';
   remove_tree(dir);
}

/* A link raced into the screenshot's name: the next open of a path ending
 * in race_name first puts a link to race_target there, as another process
 * could between the name search and the write. */
std::string race_name, race_target;

}  // namespace

extern "C" int open(const char *path, int flags, ...)
{
   typedef int (*open_fn)(const char *, int, ...);
   static open_fn real = (open_fn)dlsym(RTLD_NEXT, "open");
   va_list ap;
   va_start(ap, flags);
   mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
   va_end(ap);

   std::string p = path;
   if (!race_name.empty() && p.size() >= race_name.size() &&
       p.compare(p.size() - race_name.size(), race_name.size(), race_name) == 0) {
      race_name.clear();
      if (symlink(race_target.c_str(), path) != 0)
         return -1;
   }
   return real(path, flags, mode);
}

namespace {

TEST(Screenshot, ALinkRacedIntoTheNameIsNeverFollowed)
{
   ASSERT_TRUE(init_allegro_none());
   std::string dir = make_temp_dir();
   std::string victim = dir + "/victim";
   write_file(victim, "not a picture");
   std::string data = dir + "/data";
   mkdir(data.c_str(), 0755);
   snprintf(data_dir, DATA_DIR_SIZE, "%s", data.c_str());
   BITMAP *bmp = make_filled(20, 10, 3);

   race_target = victim;
   race_name = "/lumidaisy00.bmp";
   screenshot(bmp);
   race_name.clear();

   EXPECT_EQ(read_file(victim), "not a picture") << "the screenshot went through the link";
   struct stat st;
   ASSERT_EQ(lstat((data + "/lumidaisy00.bmp").c_str(), &st), 0);
   EXPECT_TRUE(S_ISLNK(st.st_mode));
   PALETTE pal;
   BITMAP *shot = load_bmp((data + "/lumidaisy01.bmp").c_str(), pal);
   ASSERT_NE(shot, nullptr) << "the next number was not taken";
   EXPECT_EQ(shot->w, 20);
   EXPECT_EQ(getpixel(shot, 5, 5), 3);
   destroy_bitmap(shot);

   destroy_bitmap(bmp);
   data_dir[0] = '\0';
   remove_tree(dir);
}

TEST(Screenshot, AFailedWriteLeavesNoPartialFile)
{
   if (geteuid() != 0)
      GTEST_SKIP() << "needs root to mount a small file system";
   ASSERT_TRUE(init_allegro_none());
   std::string dir = make_temp_dir();
   if (run_process({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", dir }, {}, 30000) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
   snprintf(data_dir, DATA_DIR_SIZE, "%s", dir.c_str());
   BITMAP *bmp = make_filled(400, 400, 1);   /* 160 KB: does not fit */
   screenshot(bmp);
   EXPECT_FALSE(path_exists(dir + "/lumidaisy00.bmp")) << "a partial screenshot stayed";
   destroy_bitmap(bmp);
   data_dir[0] = '\0';
   run_process({ "umount", dir }, {}, 30000);
   remove_tree(dir);
}

}  // namespace
