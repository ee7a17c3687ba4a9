/* The Windows installer under Wine: lumidaisy-setup.exe /S puts the saver
 * into System32 and an entry into Add or Remove Programs without touching
 * the current screen saver; the uninstaller /S takes both away, keeps the
 * user's settings file, and clears the current screen saver only when it
 * names our file.
 */
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/wine.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

const std::string WIN_DIR = LUMIDAISY_WIN_DIR;
const std::string SETUP = WIN_DIR + "/lumidaisy-setup.exe";
const std::string UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumidaisy";
const std::string DESKTOP_KEY = "HKCU\\Control Panel\\Desktop";
const std::string OURS = "C:\\windows\\system32\\lumidaisy.scr";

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
   /* the uninstaller runs on from a copy of itself and returns at once */
   ASSERT_EQ(wine_run(prefix, { "C:\\Program Files\\Lumidaisy\\uninstall.exe", "/S" }, RUN_MS, &out), 0) << out;
   std::string seen;
   EXPECT_TRUE(wait_for([&](std::string *note) {
      bool files = path_exists(system32) || path_exists(program);
      bool entry = reg_key_exists(UNINSTALL_KEY);
      *note = std::string(files ? "files left " : "") + (entry ? "entry left" : "");
      return !files && !entry;
   }, RUN_MS, &seen)) << seen;

   EXPECT_EQ(read_file(settings), "[settings]\nstyle = 3\n") << "the settings file went";
   bool still = reg_value(DESKTOP_KEY, "SCRNSAVE.EXE", &value);
   EXPECT_EQ(still, c.kept) << value;
   if (c.kept) {
      EXPECT_EQ(value, c.current);
   }
}

INSTANTIATE_TEST_SUITE_P(Table, Installer, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<uninstall_case> &info) { return info.param.name; });

}  // namespace

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new InstallerEnvironment);
   return RUN_ALL_TESTS();
}
