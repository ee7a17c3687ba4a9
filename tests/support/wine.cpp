/*
 * Drives Wine for the tests through command-line tools run as child processes, each wrapped in
 * timeout so that no step can hang a test. A prefix is prepared once per Wine version and settings
 * in a shared template folder under a file lock, then copied to the requested path. Programs are
 * then started in it with wine_spawn or wine_run, inspected with wine_backtraces, and ended with
 * wine_stop, which falls back to killing by pid whatever /proc still shows naming the prefix. The
 * remaining helpers find the roaming folder, map paths and split text.
 */
#include "tests/support/wine.h"
#include "tests/support/process.h"

#include "tests/support/wait.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>

// Turns off the mscoree and mshtml DLLs (Mono and Gecko); shared by preparing and running, so both
// see the same set.
static const char *const DLL_OVERRIDES = "WINEDLLOVERRIDES=mscoree,mshtml=d";

std::vector<std::string> wine_environment(const wine_prefix &prefix)
{
   // Programs run on the prefix's own display, unlike the set-up steps, which pass only a bare
   // DISPLAY entry.
   return { "WINEPREFIX=" + prefix.path, "DISPLAY=" + prefix.display, "WINEDEBUG=-all",
            DLL_OVERRIDES, "WINEARCH=win64" };
}

/* step:
 *  Runs one set-up command with a time limit; false (output kept) when it
 *  fails or overruns.
 */
static bool step(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                 int timeout_ms, std::string *log)
{
   std::string out;
   // Each step is appended to *log as "$ argv...", its output and "(exit N)", so a failed chain
   // shows every command up to and including the one that failed.
   int code = run_process(argv, env, timeout_ms, &out);
   *log += "$";
   for (const std::string &a : argv)
      *log += " " + a;
   *log += "\n" + out + "(exit " + std::to_string(code) + ")\n";
   return code == 0;
}

/* prepare_prefix:
 *  Makes a fresh prefix at path from nothing (see wine_prefix_create).
 */
static bool prepare_prefix(const std::string &path, const std::string &reg_text, std::string *log)
{
   std::vector<std::string> env = { "WINEPREFIX=" + path, "WINEDEBUG=-all", DLL_OVERRIDES,
                                    "WINEARCH=win64", "DISPLAY" };
   std::string reg = path + ".reg";

   // Ends any wineserver still serving this path before its tree is removed; its result is ignored
   // because there may be none.
   run_process({ "timeout", "-k", "5", "30", "wineserver", "-k" }, env, 40000);
   remove_tree(path);
   // The registry file sits beside the prefix, not inside it, because the prefix folder is removed
   // just above and made anew by wineboot below.
   write_file(reg, reg_text);
   // The && chain stops at the first failing step; each wineserver -w waits until the server
   // exits, so the changes of wineboot and regedit are on disk before the next step and before the
   // template is copied.
   bool ok = step({ "timeout", "-k", "10", "300", "wineboot", "-i" }, env, 320000, log)
             && step({ "timeout", "-k", "10", "300", "wineserver", "-w" }, env, 320000, log)
             && step({ "timeout", "-k", "10", "120", "wine", "regedit", "/S", reg }, env, 140000, log)
             && step({ "timeout", "-k", "10", "300", "wineserver", "-w" }, env, 320000, log);
   remove(reg.c_str());
   // Finding a roaming folder checks that wineboot really made a user profile, not only that the
   // tools exited with 0.
   return ok && !wine_roaming_folder({ path, "" }).empty();
}

bool wine_prefix_create(const std::string &path, int w, int h, std::string *log)
{
   // These bytes and the Wine version form the template's key, so changing a line here, or w or h,
   // makes a new template rather than reusing an old one.
   std::string reg_text = "REGEDIT4\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"
                          "\"Desktop\"=\"Default\"\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"
                          "\"Default\"=\"" + std::to_string(w) + "x" + std::to_string(h) + "\"\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Wine\\Direct3D]\n"
                          "\"renderer\"=\"gl\"\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\n"
                          "\"Debugger\"=-\n";
   log->clear();

   /* The prepared prefix is kept beside path, named by what makes it: the
    * Wine version and the settings above. A lock lets test programs
    * running at once prepare it once between them. */
   std::string version;
   run_process({ "wine", "--version" }, { "DISPLAY" }, 60000, &version);
   char key[32];
   // Example: 1024x768 and 800x600 differ in the Default line, so they hash to two different
   // 16-digit hex names.
   snprintf(key, sizeof(key), "%016zx", std::hash<std::string>()(version + reg_text));
   size_t slash = path.rfind('/');
   // A path without a slash puts the templates in the current folder; "/tmp/t/pfx" gives
   // "/tmp/t/wineprefix-templates".
   std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
   std::string templates = folder + "/wineprefix-templates";
   // Its result is ignored because the folder usually exists already; a real failure shows when
   // the lock file cannot be opened.
   mkdir(templates.c_str(), 0755);
   std::string prepared = templates + "/" + key;
   int lock = open((templates + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
   // flock blocks until no other holder has the lock, so test programs running at once wait here
   // while one of them prepares the template.
   if (lock < 0 || flock(lock, LOCK_EX) != 0) {
      *log += "cannot lock " + templates + "/.lock\n";
      if (lock >= 0)
         close(lock);
      return false;
   }
   // .complete is written only after every step succeeded, so a template left half-made by a
   // failed or killed run is rebuilt, prepare_prefix removing it first.
   bool ok = path_exists(prepared + "/.complete");
   if (!ok) {
      ok = prepare_prefix(prepared, reg_text, log);
      if (ok)
         write_file(prepared + "/.complete", version);
   }
   // The lock covers only making the template; the copy below happens after release, since other
   // programs only read the template.
   close(lock);
   if (!ok)
      return false;

   std::vector<std::string> env = { "WINEPREFIX=" + path, "WINEDEBUG=-all", "DISPLAY" };
   // The same clean start as for the template: stop a server of path, then remove the tree, before
   // copying.
   run_process({ "timeout", "-k", "5", "30", "wineserver", "-k" }, env, 40000);
   remove_tree(path);
   // cp -a keeps the template's modes and times; the copy is checked by finding its roaming
   // folder.
   return step({ "cp", "-a", prepared, path }, {}, 300000, log) && !wine_roaming_folder({ path, "" }).empty();
}

pid_t wine_spawn(const wine_prefix &prefix, const std::vector<std::string> &argv,
                 const std::string &out_path, int limit_s, const std::vector<std::string> &env)
{
   // argv follows "wine", so argv[0] is the program wine runs; timeout sends TERM after limit_s
   // seconds and KILL 5 seconds later.
   std::vector<std::string> cmd = { "timeout", "-k", "5", std::to_string(limit_s), "wine" };
   cmd.insert(cmd.end(), argv.begin(), argv.end());
   std::vector<std::string> all = wine_environment(prefix);
   all.insert(all.end(), env.begin(), env.end());
   return spawn_process(cmd, all, out_path.c_str());
}

bool wine_default_proc_saw(const std::string &trace, unsigned command, long value)
{
   /* "DefWindowProc:[0112] WM_SYSCOMMAND  wp=0000f170 lp=00000002"; a
    * negative value has as many digits as the program's pointers */
   char wp[32], lp[32];
   // The space after the digits ties the match to the end of the field, so a wider wp whose first
   // eight digits agree does not count.
   snprintf(wp, sizeof(wp), "wp=%08x ", command);
   // Any negative value is sought as lp=ffffffff, which as a substring also matches the start of a
   // sixteen-digit lp; others print as at least eight hex digits, 2 as lp=00000002.
   snprintf(lp, sizeof(lp), "lp=%08lx", value < 0 ? 0xffffffffUL : (unsigned long)value);
   for (const std::string &line : lines_of(trace))
      if (line.find("DefWindowProc:[0112] WM_SYSCOMMAND") != std::string::npos &&
          line.find(wp) != std::string::npos && line.find(lp) != std::string::npos)
         return true;
   return false;
}

int wine_run(const wine_prefix &prefix, const std::vector<std::string> &argv,
             int timeout_ms, std::string *output)
{
   // timeout_ms is rounded down to seconds plus one: 30000 gives a 31-second timeout, and
   // run_process gets 40000 ms, so the timeout command normally ends the program first.
   std::vector<std::string> cmd = { "timeout", "-k", "5", std::to_string(timeout_ms / 1000 + 1), "wine" };
   cmd.insert(cmd.end(), argv.begin(), argv.end());
   int code = run_process(cmd, wine_environment(prefix), timeout_ms + 10000, output);
   // 124 is the status timeout exits with when its limit ran out, reported as -1.
   return code == 124 ? -1 : code;
}

std::string wine_backtraces(const wine_prefix &prefix)
{
   std::string out;
   int code = run_process({ "timeout", "-k", "5", "60", "winedbg", "--command", "bt all" },
                          wine_environment(prefix), 70000, &out);
   /* only the threads of the programs under test: Wine's own services
    * (C:\windows\...) would crowd them out */
   std::string kept, line;
   bool keep = false;
   // at steps past each line and its newline; a last line without a newline moves at past the end
   // and ends the loop.
   for (size_t at = 0; at < out.size(); at += line.size() + 1) {
      size_t end = out.find('\n', at);
      line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      // Each "Backtracing for" header starts one process's section and decides for all its lines;
      // lines before the first header are dropped because keep starts false.
      if (line.compare(0, 14, "Backtracing fo") == 0)
         keep = line.find("(C:\\windows\\") == std::string::npos;
      if (keep)
         kept += line + "\n";
   }
   if (code != 0)
      kept += "(winedbg exit " + std::to_string(code) + ")\n";
   return kept;
}

/* processes_with_prefix:
 *  The live processes (pid and command line) whose environment names the
 *  prefix.
 */
static std::string processes_with_prefix(const std::string &path)
{
   // The mark ends in the NUL that separates environ entries, so it matches a whole entry: a
   // prefix /tmp/p does not match a process of /tmp/p2.
   std::string found, mark = std::string("WINEPREFIX=") + path + '\0';
   DIR *proc = opendir("/proc");
   if (!proc)
      return found;
   while (struct dirent *e = readdir(proc)) {
      // Non-numeric names such as "self" give 0 and are skipped; this test process is skipped too.
      pid_t pid = (pid_t)atoi(e->d_name);
      if (pid <= 0 || pid == getpid())
         continue;
      std::string dir = std::string("/proc/") + e->d_name;
      if (read_file(dir + "/environ").find(mark) == std::string::npos)
         continue;
      std::string stat = read_file(dir + "/stat");
      // The command name in stat is in parentheses and may hold ')' or spaces, so the state letter
      // is taken two past the last ')'; zombies (Z) have ended and are not listed.
      size_t close = stat.rfind(')');
      if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z')
         continue;
      std::string cmd = read_file(dir + "/cmdline");
      // NUL separators become spaces: "wine\0a.exe\0" reads "wine a.exe ".
      for (char &c : cmd)
         if (c == '\0')
            c = ' ';
      found += std::to_string(pid) + " " + cmd + "\n";
   }
   closedir(proc);
   return found;
}

bool wine_stop(const wine_prefix &prefix, std::string *left)
{
   std::vector<std::string> env = wine_environment(prefix);
   // wineserver -k kills the prefix's processes and -w waits for the server to exit; both results
   // are ignored, since the /proc check below decides.
   run_process({ "timeout", "-k", "5", "30", "wineserver", "-k" }, env, 40000);
   run_process({ "timeout", "-k", "5", "30", "wineserver", "-w" }, env, 40000);
   std::string seen;
   // Each poll lists the live processes of the prefix in its note and succeeds when there are
   // none.
   bool gone = wait_for([&](std::string *note) {
                           *note = processes_with_prefix(prefix.path);
                           return note->empty();
                        }, 30000, &seen);
   if (!gone) {
      /* what outlived the server: end it for the next test, say so */
      for (size_t at = 0; at < seen.size(); at = seen.find('\n', at) + 1) {
         pid_t pid = (pid_t)atoi(seen.c_str() + at);
         if (pid > 0)
            kill(pid, SIGKILL);
         if (seen.find('\n', at) == std::string::npos)
            break;
      }
   }
   if (left)
      *left = seen;
   return gone;
}

std::string wine_roaming_folder(const wine_prefix &prefix)
{
   std::string users = prefix.path + "/drive_c/users";
   DIR *dir = opendir(users.c_str());
   std::string found;
   if (!dir)
      return found;
   // Returns the first user folder other than Public that has AppData/Roaming; readdir's order is
   // unsorted, so with several such users any one may come back.
   while (struct dirent *e = readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || name == "Public")
         continue;
      std::string roaming = users + "/" + name + "/AppData/Roaming";
      if (path_exists(roaming)) {
         found = roaming;
         break;
      }
   }
   closedir(dir);
   return found;
}

std::string wine_path(const std::string &unix_path)
{
   // Example: "/tmp/a/b.exe" gives "Z:\tmp\a\b.exe".
   std::string path = "Z:" + unix_path;
   for (char &c : path)
      if (c == '/')
         c = '\\';
   return path;
}

std::vector<std::string> lines_of(const std::string &text)
{
   std::vector<std::string> lines;
   std::istringstream in(text);
   std::string line;
   // getline drops the newline and the loop the carriage return: "a\r\nb" gives {"a", "b"}; a
   // trailing newline adds no empty last line.
   while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r')
         line.pop_back();
      lines.push_back(line);
   }
   return lines;
}
