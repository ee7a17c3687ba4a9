#include "tests/support/process.h"

#include <algorithm>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

pid_t spawn_process(const std::vector<std::string> &argv,
                    const std::vector<std::string> &env,
                    const char *out_path)
{
   pid_t pid = fork();
   if (pid != 0)
      return pid;

   for (const std::string &e : env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos)
         unsetenv(e.c_str());
      else
         setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
   }
   if (out_path) {
      int fd = open(out_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
         dup2(fd, 1);
         dup2(fd, 2);
         close(fd);
      }
   }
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
   _exit(127);
}

static long now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

bool wait_process(pid_t pid, int timeout_ms, int *code)
{
   long deadline = now_ms() + timeout_ms;
   for (;;) {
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
      if (r < 0 && errno != EINTR) {
         *code = -1;
         return true;
      }
      if (now_ms() >= deadline)
         return false;
      usleep(5000);
   }
}

void kill_process(pid_t pid)
{
   int status;
   if (pid <= 0)
      return;
   kill(pid, SIGKILL);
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
   std::string tmpl = std::string((base && *base) ? base : "/tmp") + "/lumidaisy-test-XXXXXX";
   std::vector<char> buf(tmpl.begin(), tmpl.end());
   buf.push_back('\0');
   if (!mkdtemp(buf.data()))
      return std::string();
   return std::string(buf.data());
}

static int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
   chmod(path, 0700);
   return remove(path);
}

void remove_tree(const std::string &path)
{
   if (path.empty())
      return;
   /* make folders writable first, so read-only fixtures can go too */
   nftw(path.c_str(), [](const char *p, const struct stat *sb, int type, struct FTW *) {
           if (type == FTW_D || type == FTW_DP || S_ISDIR(sb->st_mode))
              chmod(p, 0700);
           return 0;
        }, 16, FTW_PHYS);
   nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string read_file(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream ss;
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
   std::sort(names.begin(), names.end());
   return names;
}
