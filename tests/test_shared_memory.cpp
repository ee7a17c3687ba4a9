/* Shared memory between the program and the X server: private to the user
 * while it runs, and gone once the program is killed.
 */
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct segment {
   long shmid;
   unsigned perms;   /* mode bits and the kernel's flags (01000: to be removed) */
   long cpid;
};

/* segments_of:
 *  The System V shared-memory segments that process pid created.
 */
std::vector<segment> segments_of(pid_t pid)
{
   std::vector<segment> found;
   std::istringstream in(read_file("/proc/sysvipc/shm"));
   std::string line;
   std::getline(in, line);   /* the header */
   while (std::getline(in, line)) {
      long key, shmid, size, cpid;
      unsigned perms;
      if (sscanf(line.c_str(), "%ld %ld %o %ld %ld", &key, &shmid, &perms, &size, &cpid) == 5 &&
          cpid == pid)
         found.push_back({ shmid, perms, cpid });
   }
   return found;
}

class SharedMemory : public ::testing::Test {
protected:
   static xvfb_server server;
   static bool have_server;

   static void SetUpTestSuite() { have_server = xvfb_start(&server, 640, 480, 24); }
   static void TearDownTestSuite()
   {
      if (have_server)
         xvfb_stop(&server);
   }
};

xvfb_server SharedMemory::server;
bool SharedMemory::have_server;

TEST_F(SharedMemory, PrivateWhileRunningAndGoneOnceKilled)
{
   ASSERT_TRUE(have_server);
   const char *const modes[] = { "/s", "/c", "/p" };
   for (const char *mode : modes) {
      SCOPED_TRACE(mode);
      std::string dir = make_temp_dir();
      pid_t pid = spawn_process({ LUMIDAISY_BIN, mode },
                                { "DISPLAY=" + server.display, "APPDATA=" + dir },
                                (dir + "/out.txt").c_str());
      std::vector<segment> running;
      for (int waited = 0; running.empty() && waited < 60000; waited += 50) {
         running = segments_of(pid);
         usleep(50000);
      }
      ASSERT_FALSE(running.empty()) << "no shared memory seen";
      usleep(300000);   /* every segment of the start made */
      for (const segment &s : segments_of(pid)) {
         EXPECT_EQ(s.perms & 0777, 0600u) << "segment " << s.shmid;
         EXPECT_NE(s.perms & 01000, 0u) << "segment " << s.shmid << " not marked for removal";
      }

      kill_process(pid);
      std::vector<segment> left = segments_of(pid);
      for (int waited = 0; !left.empty() && waited < 30000; waited += 50) {
         usleep(50000);
         left = segments_of(pid);
      }
      EXPECT_TRUE(left.empty()) << left.size() << " segments left behind";
      remove_tree(dir);
   }
}

}  // namespace
