#include "tests/support/wine.h"
#include "tests/support/process.h"

#include <dirent.h>
#include <stdio.h>

static const char *const DLL_OVERRIDES = "WINEDLLOVERRIDES=mscoree,mshtml=d";

std::vector<std::string> wine_environment(const wine_prefix &prefix)
{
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
   int code = run_process(argv, env, timeout_ms, &out);
   *log += "$";
   for (const std::string &a : argv)
      *log += " " + a;
   *log += "\n" + out + "(exit " + std::to_string(code) + ")\n";
   return code == 0;
}

bool wine_prefix_create(const std::string &path, int w, int h, std::string *log)
{
   std::vector<std::string> env = { "WINEPREFIX=" + path, "WINEDEBUG=-all", DLL_OVERRIDES,
                                    "WINEARCH=win64", "DISPLAY" };
   std::string reg = path + ".reg";

   run_process({ "wineserver", "-k" }, env, 30000);
   remove_tree(path);
   log->clear();
   write_file(reg, "REGEDIT4\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"
                   "\"Desktop\"=\"Default\"\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"
                   "\"Default\"=\"" + std::to_string(w) + "x" + std::to_string(h) + "\"\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Wine\\Direct3D]\n"
                   "\"renderer\"=\"gl\"\n\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\n"
                   "\"Debugger\"=-\n");
   bool ok = step({ "timeout", "-k", "10", "300", "wineboot", "-i" }, env, 320000, log)
             && step({ "timeout", "-k", "10", "300", "wineserver", "-w" }, env, 320000, log)
             && step({ "timeout", "-k", "10", "120", "wine", "regedit", "/S", reg }, env, 140000, log)
             && step({ "timeout", "-k", "10", "300", "wineserver", "-w" }, env, 320000, log);
   remove(reg.c_str());
   return ok && !wine_roaming_folder({ path, "" }).empty();
}

pid_t wine_spawn(const wine_prefix &prefix, const std::vector<std::string> &argv,
                 const std::string &out_path, int limit_s)
{
   std::vector<std::string> cmd = { "timeout", "-k", "5", std::to_string(limit_s), "wine" };
   cmd.insert(cmd.end(), argv.begin(), argv.end());
   return spawn_process(cmd, wine_environment(prefix), out_path.c_str());
}

int wine_run(const wine_prefix &prefix, const std::vector<std::string> &argv,
             int timeout_ms, std::string *output)
{
   std::vector<std::string> cmd = { "timeout", "-k", "5", std::to_string(timeout_ms / 1000 + 1), "wine" };
   cmd.insert(cmd.end(), argv.begin(), argv.end());
   int code = run_process(cmd, wine_environment(prefix), timeout_ms + 10000, output);
   return code == 124 ? -1 : code;
}

void wine_stop(const wine_prefix &prefix)
{
   run_process({ "timeout", "-k", "5", "30", "wineserver", "-k" }, wine_environment(prefix), 40000);
}

std::string wine_roaming_folder(const wine_prefix &prefix)
{
   std::string users = prefix.path + "/drive_c/users";
   DIR *dir = opendir(users.c_str());
   std::string found;
   if (!dir)
      return found;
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
   std::string path = "Z:" + unix_path;
   for (char &c : path)
      if (c == '/')
         c = '\\';
   return path;
}
