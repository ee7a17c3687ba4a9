/* Shared memory between the program and the X server: private to the user
 * while it runs, and gone once the program is killed.
 */
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of /proc/sysvipc/shm, keeping only the segment id, its permission word and the pid of
// the process that created it.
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
   // The first line holds column names, not a segment, so it is read and dropped before the loop.
   std::getline(in, line);   /* the header */
   while (std::getline(in, line)) {
      long key, shmid, size, cpid;
      unsigned perms;
      // Columns are key, shmid, perms (octal), size and cpid; rows that do not yield all five, or
      // whose creator is another pid, are skipped. For example, perms "1600" reads as 01600: mode
      // 0600 plus the 01000 flag.
      if (sscanf(line.c_str(), "%ld %ld %o %ld %ld", &key, &shmid, &perms, &size, &cpid) == 5 &&
          cpid == pid)
         found.push_back({ shmid, perms, cpid });
   }
   return found;
}

class SharedMemory : public ::testing::Test {
protected:
   static xvfb_server server;
   // Set by SetUpTestSuite; TearDownTestSuite stops the server only when this is true, and the
   // test asserts it first.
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
      /* once the start is over (something is drawn) every segment made is
       * private and already marked for removal */
      std::vector<uint32_t> blank, now;
      // The screen before the program draws; a later grab that differs from it counts as drawn.
      ASSERT_TRUE(x_grab(server.display, 0, 0, 0, 640, 480, &blank));
      std::vector<segment> running;
      std::string seen;
      bool settled = wait_for([&](std::string *note) {
                                 running = segments_of(pid);
                                 bool drawn = x_grab(server.display, 0, 0, 0, 640, 480, &now) && now != blank;
                                 size_t marked = 0;
                                 for (const segment &s : running)
                                    marked += (s.perms & 01000) != 0;
                                 *note = std::to_string(running.size()) + " segments, " + std::to_string(marked) +
                                         " marked for removal, " + (drawn ? "drawn" : "nothing drawn yet");
                                 // Settled needs all three at once: something drawn, at least one
                                 // segment, and every segment flagged 01000.
                                 return drawn && !running.empty() && marked == running.size();
                              }, 60000, &seen);
      // A hard stop, because with no segments the per-segment checks below would pass without
      // checking anything.
      ASSERT_FALSE(running.empty()) << "no shared memory seen: " << seen;
      EXPECT_TRUE(settled) << seen;
      for (const segment &s : running) {
         // The low mode bits must be 0600, read and write for the owner only.
         EXPECT_EQ(s.perms & 0777, 0600u) << "segment " << s.shmid;
         EXPECT_NE(s.perms & 01000, 0u) << "segment " << s.shmid << " not marked for removal";
      }

      kill_process(pid);
      std::vector<segment> left;
      // Segments are matched by creator pid, so after the kill the list should empty; polled for
      // up to 30000 ms.
      wait_until([&] {
         left = segments_of(pid);
         return left.empty();
      }, 30000);
      EXPECT_TRUE(left.empty()) << left.size() << " segments left behind";
      remove_tree(dir);
   }
}

}  // namespace
