/*
 * Starts and watches child processes for tests and handles the files they leave. spawn_process
 * forks and execs with an edited environment and redirected output. wait_process polls and reaps;
 * process_running and process_ended look without reaping. run_process ties spawn, wait, kill and
 * read-back together through a temporary folder. process_times and process_run_ns read /proc. The
 * file helpers read, write, list and remove paths; remove_tree works through descriptors relative
 * to the folder and never follows links.
 */
#include "tests/support/process.h"
#include "tests/support/wait.h"

#include <algorithm>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

pid_t spawn_process(const std::vector<std::string> &argv,
                    const std::vector<std::string> &env,
                    const char *out_path)
{
   pid_t pid = fork();
   // The parent returns here with the child's pid, or -1 when fork fails; only the child
   // continues.
   if (pid != 0)
      return pid;

   // An entry without '=' unsets that variable; "NAME=value" sets or replaces it.
   for (const std::string &e : env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos)
         unsetenv(e.c_str());
      else
         setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
   }
   if (out_path) {
      // stdout and stderr share one file opened for appending, so their lines interleave in one
      // log.
      int fd = open(out_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
         dup2(fd, 1);
         dup2(fd, 2);
         close(fd);
      }
   }
   // stdin comes from /dev/null so the child can never wait on the test's input.
   int devnull = open("/dev/null", O_RDONLY);
   if (devnull >= 0) {
      dup2(devnull, 0);
      close(devnull);
   }
   std::vector<char *> args;
   for (const std::string &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
   args.push_back(nullptr);
   execvp(args[0], args.data());
   // 127 marks a failed exec, as shells do.
   _exit(127);
}

bool wait_process(pid_t pid, int timeout_ms, int *code)
{
   bool ended = wait_until([&] {
      int status;
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
         if (WIFEXITED(status))
            *code = WEXITSTATUS(status);
         else if (WIFSIGNALED(status))
            *code = 128 + WTERMSIG(status);
         else
            *code = -1;
         return true;
      }
      // EINTR is retried on the next poll. Any other error, such as having no such child, ends the
      // wait with -1.
      if (r < 0 && errno != EINTR) {
         *code = -1;
         return true;
      }
      return false;
   }, timeout_ms);
   return ended;
}

bool process_running(pid_t pid, int *code)
{
   siginfo_t info;
   memset(&info, 0, sizeof(info));
   // WNOWAIT leaves the child waitable, so a later wait_process or kill_process can still reap it.
   if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (code)
         *code = -1;
      return false;
   }
   // With WNOHANG, a zeroed si_pid means the child has not ended.
   if (info.si_pid == 0)
      return true;
   if (code)
      *code = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
   return false;
}

long long process_run_ns(pid_t pid)
{
   std::string dir = "/proc/" + std::to_string(pid) + "/task";
   std::vector<std::string> tasks = list_folder(dir);
   if (tasks.empty())
      return -1;
   long long sum = 0;
   for (const std::string &t : tasks) {
      long long ns = 0;
      // The first field of each thread's schedstat is its time on the processor in nanoseconds;
      // the threads' times are summed.
      if (sscanf(read_file(dir + "/" + t + "/schedstat").c_str(), "%lld", &ns) == 1)
         sum += ns;
   }
   return sum;
}

bool process_times(pid_t pid, long *ticks, long *sleeps)
{
   std::string id = std::to_string(pid);
   std::string stat = read_file("/proc/" + id + "/stat");
   std::string status = read_file("/proc/" + id + "/status");
   // The last ')' is searched because the command name inside the parentheses may itself contain
   // spaces or ')'.
   size_t close = stat.rfind(')');
   const char key[] = "\nvoluntary_ctxt_switches:";
   size_t at = status.find(key);
   unsigned long utime = 0, stime = 0;

   /* after the name: the state and fields 4..13, then utime and stime */
   if (close == std::string::npos || at == std::string::npos ||
       sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
              &utime, &stime) != 2)
      return false;
   *ticks = (long)(utime + stime);
   *sleeps = atol(status.c_str() + at + sizeof(key) - 1);
   return true;
}

bool process_ended(pid_t pid, const char *who, std::string *note)
{
   int code = -1;
   // A pid of zero or less never counts as ended, so failed spawns are caught by the deadline
   // instead.
   if (pid <= 0 || process_running(pid, &code))
      return false;
   *note = std::string(who) + " ended with exit code " + std::to_string(code);
   return true;
}

void kill_process(pid_t pid)
{
   int status;
   if (pid <= 0)
      return;
   kill(pid, SIGKILL);
   // The blocking waitpid reaps the killed child so that it does not linger.
   waitpid(pid, &status, 0);
}

int run_process(const std::vector<std::string> &argv,
                const std::vector<std::string> &env,
                int timeout_ms, std::string *output)
{
   std::string dir = make_temp_dir();
   std::string out = dir + "/out.txt";
   pid_t pid = spawn_process(argv, env, out.c_str());
   int code = -1;
   // On timeout the child is killed and -1 returned, even if it would have exited with a code.
   if (!wait_process(pid, timeout_ms, &code)) {
      kill_process(pid);
      code = -1;
   }
   if (output)
      *output = read_file(out);
   remove_tree(dir);
   return code;
}

std::string make_temp_dir(void)
{
   const char *base = getenv("TMPDIR");
   // mkdtemp replaces the six X's to make the folder name unique.
   std::string tmpl = std::string((base && *base) ? base : "/tmp") + "/lumidaisy-test-XXXXXX";
   std::vector<char> buf(tmpl.begin(), tmpl.end());
   buf.push_back('\0');
   if (!mkdtemp(buf.data()))
      return std::string();
   return std::string(buf.data());
}

/* remove_below:
 *  Removes everything inside the open folder dir_fd, then closes it. Only
 *  folders (as lstat sees them, never through a link) that the caller owns
 *  get their mode opened to 0700 first, so that read-only fixtures can go
 *  too; a link is removed as a link and what it names is left alone.
 */
static void remove_below(int dir_fd)
{
   DIR *dir = fdopendir(dir_fd);
   if (!dir) {
      close(dir_fd);
      return;
   }
   std::vector<std::string> names;
   // All names are collected before anything is removed, so removals do not disturb readdir.
   while (struct dirent *e = readdir(dir))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
         names.push_back(e->d_name);
   for (const std::string &name : names) {
      struct stat st;
      if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
         continue;
      if (S_ISDIR(st.st_mode)) {
         if (st.st_uid == geteuid() && fchmodat(dir_fd, name.c_str(), 0700, AT_SYMLINK_NOFOLLOW) != 0) {
            /* not opened up: the removal below fails as it would have */
         }
         int sub = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
         if (sub >= 0)
            remove_below(sub);
         // rmdir is tried even when the folder could not be opened; it then fails if the folder is
         // not empty.
         unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
      }
      else {
         unlinkat(dir_fd, name.c_str(), 0);
      }
   }
   // closedir also closes dir_fd, which fdopendir took over.
   closedir(dir);
}

void remove_tree(const std::string &path)
{
   struct stat st;
   if (path.empty() || lstat(path.c_str(), &st) != 0)
      return;
   if (!S_ISDIR(st.st_mode)) {
      unlink(path.c_str());
      return;
   }
   if (st.st_uid == geteuid() && fchmodat(AT_FDCWD, path.c_str(), 0700, AT_SYMLINK_NOFOLLOW) != 0) {
      /* not opened up: the removal below fails as it would have */
   }
   int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
   if (fd >= 0)
      remove_below(fd);
   // The top folder goes last, after its contents.
   rmdir(path.c_str());
}

std::string read_file(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream ss;
   // A file that cannot be opened reads as an empty string.
   ss << in.rdbuf();
   return ss.str();
}

void write_file(const std::string &path, const std::string &text)
{
   std::ofstream out(path, std::ios::binary | std::ios::trunc);
   out << text;
}

bool path_exists(const std::string &path)
{
   struct stat st;
   return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_folder(const std::string &dir)
{
   std::vector<std::string> names;
   if (DIR *d = opendir(dir.c_str())) {
      while (struct dirent *e = readdir(d))
         if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
            names.push_back(e->d_name);
      closedir(d);
   }
   // The names are sorted so callers see the same order on every run.
   std::sort(names.begin(), names.end());
   return names;
}
