/* The Windows installer under Wine: lumidaisy-setup.exe /S puts the saver
 * into System32 and an entry into Add or Remove Programs without touching
 * the current screen saver; the uninstaller /S takes both away before it
 * ends, keeps the user's settings file, and clears the current screen
 * saver only when it names our file. An install that cannot put the saver
 * in place (System32 read-only, the saver there running) ends with its own
 * exit code and leaves the machine as it was; so does an uninstall over a
 * running saver, whose uninstaller then still works once the saver ended.
 */
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

const std::string WIN_DIR = LUMIDAISY_WIN_DIR;
const std::string SETUP = WIN_DIR + "/lumidaisy-setup.exe";
const std::string UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumidaisy";
const std::string DESKTOP_KEY = "HKCU\\Control Panel\\Desktop";
const std::string OURS = "C:\\windows\\system32\\lumidaisy.scr";
const std::string UNINSTALLER = "C:\\Program Files\\Lumidaisy\\uninstall.exe";

const int RUN_MS = 120000;

xvfb_server server;
wine_prefix prefix;
std::string setup_log;
bool ready;

class InstallerEnvironment : public ::testing::Environment {
public:
   void SetUp() override
   {
      if (!xvfb_start(&server, 1024, 768, 24)) {
         setup_log = "Xvfb did not start";
         return;
      }
      prefix.path = WIN_DIR + "/wineprefix-installer";
      prefix.display = server.display;
      ready = wine_prefix_create(prefix.path, 1024, 768, &setup_log);
   }

   void TearDown() override
   {
      if (!prefix.path.empty())
         wine_stop(prefix);
      xvfb_stop(&server);
   }
};

/* reg_value:
 *  The data of value name under key as "wine reg query" shows it; false
 *  when the value (or the key) is not there.
 */
bool reg_value(const std::string &key, const std::string &name, std::string *data)
{
   std::string out;
   if (wine_run(prefix, { "reg", "query", key, "/v", name }, RUN_MS, &out) != 0)
      return false;
   size_t at = out.find("REG_");
   if (at == std::string::npos)
      return false;
   at = out.find_first_of(" \t", at);
   at = out.find_first_not_of(" \t", at);
   size_t end = out.find_first_of("\r\n", at);
   *data = at == std::string::npos ? "" : out.substr(at, end - at);
   return true;
}

bool reg_set(const std::string &key, const std::string &name, const std::string &data)
{
   std::string out;
   return wine_run(prefix, { "reg", "add", key, "/v", name, "/d", data, "/f" }, RUN_MS, &out) == 0;
}

bool reg_key_exists(const std::string &key)
{
   std::string out;
   return wine_run(prefix, { "reg", "query", key }, RUN_MS, &out) == 0;
}

/* uninstalled:
 *  Whether the program and the entry are gone, as they are when the
 *  uninstaller has ended with 0, and the uninstaller and the program folder
 *  go too (removed by its copy once it has ended: waited for); what is left
 *  in *left when not.
 */
bool uninstalled(std::string *left)
{
   std::string folder = prefix.path + "/drive_c/Program Files/Lumidaisy";
   std::string note;
   if (path_exists(prefix.path + "/drive_c/windows/system32/lumidaisy.scr"))
      note += "the program stayed; ";
   if (reg_key_exists(UNINSTALL_KEY))
      note += "the entry stayed; ";
   bool folder_gone = wait_for([&](std::string *what) {
      *what = "the program folder stayed: " + folder;
      return !path_exists(folder);
   }, RUN_MS, left);
   *left = note + (folder_gone ? "" : *left);
   return note.empty() && folder_gone;
}

/* The current screen saver before the uninstaller runs, and whether it
 * stays. */
struct uninstall_case {
   const char *name;
   std::string current;
   bool kept;
};

const uninstall_case cases[] = {
   { "AnotherSaverStays", "C:\\windows\\system32\\other.scr", true },
   { "OurSaverIsCleared", OURS, false },
};

class Installer : public ::testing::TestWithParam<uninstall_case> {
protected:
   std::string system32, program, settings;

   void SetUp() override
   {
      ASSERT_TRUE(ready) << "the Wine set-up failed:\n" << setup_log;
      system32 = prefix.path + "/drive_c/windows/system32/lumidaisy.scr";
      program = prefix.path + "/drive_c/Program Files/Lumidaisy/uninstall.exe";
      std::string data = wine_roaming_folder(prefix) + "/Quillomar Software";
      mkdir(data.c_str(), 0755);
      settings = data + "/Lumidaisy.ini";
      write_file(settings, "[settings]\nstyle = 3\n");
   }

   void TearDown() override
   {
      wine_stop(prefix);
   }
};

TEST_P(Installer, SilentInstallThenSilentUninstall)
{
   const uninstall_case &c = GetParam();
   ASSERT_TRUE(reg_set(DESKTOP_KEY, "SCRNSAVE.EXE", "C:\\windows\\system32\\other.scr"));

   std::string out;
   ASSERT_EQ(wine_run(prefix, { SETUP, "/S" }, RUN_MS, &out), 0) << out;
   EXPECT_EQ(read_file(system32), read_file(WIN_DIR + "/lumidaisy.scr")) << "System32 has not our saver";
   EXPECT_TRUE(path_exists(program)) << "no uninstaller";
   std::string value;
   EXPECT_TRUE(reg_value(UNINSTALL_KEY, "DisplayName", &value) && value == "Lumidaisy Screen Saver") << value;
   EXPECT_TRUE(reg_value(UNINSTALL_KEY, "DisplayVersion", &value) && value == LUMIDAISY_VERSION) << value;
   EXPECT_TRUE(reg_value(UNINSTALL_KEY, "UninstallString", &value) &&
               value == "\"C:\\Program Files\\Lumidaisy\\uninstall.exe\"") << value;
   EXPECT_TRUE(reg_value(DESKTOP_KEY, "SCRNSAVE.EXE", &value) && value == "C:\\windows\\system32\\other.scr")
      << "a silent install changed the current saver to " << value;

   ASSERT_TRUE(reg_set(DESKTOP_KEY, "SCRNSAVE.EXE", c.current));
   ASSERT_EQ(wine_run(prefix, { UNINSTALLER, "/S" }, RUN_MS, &out), 0) << out;
   std::string seen;
   EXPECT_TRUE(uninstalled(&seen)) << seen;

   EXPECT_EQ(read_file(settings), "[settings]\nstyle = 3\n") << "the settings file went";
   bool still = reg_value(DESKTOP_KEY, "SCRNSAVE.EXE", &value);
   EXPECT_EQ(still, c.kept) << value;
   if (c.kept) {
      EXPECT_EQ(value, c.current);
   }
}

INSTANTIATE_TEST_SUITE_P(Table, Installer, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<uninstall_case> &info) { return info.param.name; });

/* What stands in the way of an install, and the exit code that says so. */
enum obstacle { READ_ONLY_SYSTEM32, RUNNING_SAVER };

struct refusal_case {
   const char *name;
   obstacle in_the_way;
   int code;
};

const refusal_case refusals[] = {
   { "ReadOnlySystem32", READ_ONLY_SYSTEM32, 2 },
   { "OverARunningSaver", RUNNING_SAVER, 3 },
};

/* image_in_use:
 *  Whether some process has the file at path mapped (a Windows program
 *  runs from it).
 */
bool image_in_use(const std::string &path)
{
   char real[PATH_MAX];
   if (!realpath(path.c_str(), real))
      return false;
   for (const std::string &pid : list_folder("/proc"))
      if (pid[0] >= '1' && pid[0] <= '9' && read_file("/proc/" + pid + "/maps").find(real) != std::string::npos)
         return true;
   return false;
}

/* A machine with the saver in System32 in the way: the files and the
 * entry this leaves are taken away afterwards. */
class InTheWay : public ::testing::Test {
protected:
   std::string sysdir, system32, folder, tmp;
   pid_t saver = 0;

   void SetUp() override
   {
      ASSERT_TRUE(ready) << "the Wine set-up failed:\n" << setup_log;
      sysdir = prefix.path + "/drive_c/windows/system32";
      system32 = sysdir + "/lumidaisy.scr";
      folder = prefix.path + "/drive_c/Program Files/Lumidaisy";
      tmp = make_temp_dir();
   }

   void TearDown() override
   {
      wine_stop(prefix);
      kill_process(saver);
      if (reg_key_exists(UNINSTALL_KEY)) {
         std::string out;
         wine_run(prefix, { "reg", "delete", UNINSTALL_KEY, "/f" }, RUN_MS, &out);
      }
      remove(system32.c_str());
      remove_tree(folder);
      remove_tree(tmp);
   }

   /* start_saver:
    *  Starts System32's lumidaisy.scr /s and waits until it runs from that
    *  file; false, with what was seen, when it does not.
    */
   ::testing::AssertionResult start_saver()
   {
      saver = wine_spawn(prefix, { OURS, "/s" }, tmp + "/saver.log");
      std::string seen;
      if (wait_for([&](std::string *note) {
             if (process_ended(saver, "the saver", note))
                return true;
             *note = "the saver has not mapped " + system32;
             return image_in_use(system32);
          }, RUN_MS, &seen) && process_running(saver))
         return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << seen << "\n" << read_file(tmp + "/saver.log");
   }
};

class Refused : public InTheWay, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(Refused, ASilentInstallThatCannotBeMadeSaysSoAndLeavesNothing)
{
   const refusal_case &c = GetParam();
   std::string out, old;

   if (c.in_the_way == RUNNING_SAVER) {
      /* an earlier saver (the same program with a tail of its own) runs */
      old = read_file(WIN_DIR + "/lumidaisy.scr") + "an earlier build";
      write_file(system32, old);
      ASSERT_TRUE(start_saver());
      EXPECT_EQ(wine_run(prefix, { SETUP, "/S" }, RUN_MS, &out), c.code) << out;
      EXPECT_TRUE(process_running(saver)) << "the running saver went";
   }
   else {
      /* the installer, and a Wine server of its own, see System32
       * read-only through a mount of their own */
      wine_stop(prefix);
      std::vector<std::string> cmd = { "timeout", "-k", "5", std::to_string(RUN_MS / 1000), "unshare", "-m",
                                       "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && exec wine \"$1\" /S",
                                       sysdir, SETUP };
      EXPECT_EQ(run_process(cmd, wine_environment(prefix), RUN_MS + 10000, &out), c.code) << out;
      wine_stop(prefix);
   }

   if (c.in_the_way == RUNNING_SAVER)
      EXPECT_TRUE(read_file(system32) == old) << "the earlier saver was not kept as it was";
   else
      EXPECT_FALSE(path_exists(system32)) << "a program in a read-only System32";
   EXPECT_FALSE(path_exists(folder + "/uninstall.exe")) << "an uninstaller for no install";
   EXPECT_FALSE(path_exists(folder)) << "the program folder stayed";
   EXPECT_FALSE(reg_key_exists(UNINSTALL_KEY)) << "an entry in Add or Remove Programs for no install";
}

INSTANTIATE_TEST_SUITE_P(Table, Refused, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<refusal_case> &info) { return info.param.name; });

/* An uninstall over a running saver refuses with 3 and keeps the program,
 * the entry, the uninstaller and the current saver; once the saver has
 * ended, the same uninstaller removes them. */
TEST_F(InTheWay, UninstallOverARunningSaverRefusesAndKeepsEverything)
{
   std::string out, value;
   std::string program = folder + "/uninstall.exe";
   ASSERT_EQ(wine_run(prefix, { SETUP, "/S" }, RUN_MS, &out), 0) << out;
   ASSERT_TRUE(reg_set(DESKTOP_KEY, "SCRNSAVE.EXE", OURS));
   ASSERT_TRUE(start_saver());

   EXPECT_EQ(wine_run(prefix, { UNINSTALLER, "/S" }, RUN_MS, &out), 3) << out;
   EXPECT_TRUE(process_running(saver)) << "the running saver went";
   EXPECT_TRUE(read_file(system32) == read_file(WIN_DIR + "/lumidaisy.scr")) << "the program was not kept";
   EXPECT_TRUE(path_exists(program)) << "the uninstaller went";
   EXPECT_TRUE(reg_value(UNINSTALL_KEY, "DisplayName", &value) && value == "Lumidaisy Screen Saver")
      << "the entry went";
   EXPECT_TRUE(reg_value(DESKTOP_KEY, "SCRNSAVE.EXE", &value) && value == OURS)
      << "the current saver was cleared: " << value;

   /* the saver ends: the kept uninstaller now removes everything */
   ASSERT_TRUE(wine_stop(prefix));
   kill_process(saver);
   saver = 0;
   ASSERT_FALSE(image_in_use(system32));
   ASSERT_EQ(wine_run(prefix, { UNINSTALLER, "/S" }, RUN_MS, &out), 0) << out;
   std::string seen;
   EXPECT_TRUE(uninstalled(&seen)) << seen;
   EXPECT_FALSE(reg_value(DESKTOP_KEY, "SCRNSAVE.EXE", &value)) << "the current saver stayed: " << value;
}

}  // namespace

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new InstallerEnvironment);
   return RUN_ALL_TESTS();
}
