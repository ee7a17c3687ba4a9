/* The Debian package as cpack builds it from this build: what Debian's
 * policy asks of it (lintian, when installed, finds no error and no
 * warning), its documents and man pages, and programs stripped and
 * hardened.
 */
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Asks the shell whether the name resolves to a command; `command -v` exits with zero only when it
// does, so the output itself is ignored.
bool have_program(const char *name)
{
   std::string out;
   return run_process({ "sh", "-c", std::string("command -v ") + name }, {}, 10000, &out) == 0;
}

// Splits on newlines; a trailing newline adds no empty last line, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string &text)
{
   std::vector<std::string> lines;
   std::istringstream in(text);
   std::string line;
   while (std::getline(in, line))
      lines.push_back(line);
   return lines;
}

class Package : public ::testing::Test {
protected:
   // Shared by every test in the suite: set once in SetUpTestSuite, and `why` holds the failing
   // step's output when `deb` stays empty.
   static std::string tmp, deb, root, why;

   /* One package for all the checks. */
   static void SetUpTestSuite()
   {
      tmp = make_temp_dir();
      std::string out, pkg = tmp + "/pkg";
      if (run_process({ "cpack", "-G", "DEB", "-B", pkg, "--config",
                        std::string(LUMIDAISY_BINARY_DIR) + "/CPackConfig.cmake" },
                      {}, 900000, &out) != 0) {
         why = "cpack: " + out;
         return;
      }
      // Picks a file named lumidaisy_*.deb from the cpack output folder; if several match, the
      // last one listed wins.
      for (const std::string &name : list_folder(pkg))
         if (name.rfind("lumidaisy_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".deb")
            deb = pkg + "/" + name;
      if (deb.empty()) {
         why = "no package in " + out;
         return;
      }
      root = tmp + "/root";
      // Unpacks the package's files under `root` so that the tests can inspect paths as installed.
      if (run_process({ "dpkg-deb", "-x", deb, root }, {}, 60000, &out) != 0) {
         why = "dpkg-deb -x: " + out;
         // Clearing `deb` makes SetUp fail every test with this message instead of letting tests
         // run against a half-extracted tree.
         deb.clear();
      }
   }
   static void TearDownTestSuite() { remove_tree(tmp); }

   // Each test stops here with the reason from SetUpTestSuite when no usable package was built.
   void SetUp() override { ASSERT_FALSE(deb.empty()) << why; }
};

std::string Package::tmp, Package::deb, Package::root, Package::why;

TEST_F(Package, LintianFindsNoErrorAndNoWarning)
{
   if (!have_program("lintian"))
      GTEST_SKIP() << "lintian is not installed (scripts/install-deps.sh installs it)";
   std::string out;
   int code = run_process({ "lintian", "--allow-root", deb }, {}, 600000, &out);
   // Lintian prefixes errors with "E: " and warnings with "W: "; each such line becomes its own
   // failure.
   for (const std::string &line : lines_of(out))
      EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
   // Checked separately, so a lintian run that fails without printing tags still fails the test.
   EXPECT_EQ(code, 0) << out;
}

TEST_F(Package, ManPagesAndDocumentsAreWhereDebianWantsThem)
{
   for (const char *f : { "/usr/share/man/man6/lumidaisy.6.gz", "/usr/share/man/man1/lumidaisy-render.1.gz",
                          "/usr/share/doc/lumidaisy/copyright",
                          "/usr/share/doc/lumidaisy/changelog.Debian.gz" })
      EXPECT_TRUE(path_exists(root + f)) << f;
   // Every man page must be gzip-compressed, not just the two named above.
   for (const char *section : { "man1", "man6" })
      for (const std::string &name : list_folder(root + "/usr/share/man/" + section))
         EXPECT_EQ(name.substr(name.size() - 3), ".gz") << section << "/" << name;

   std::string copyright = read_file(root + "/usr/share/doc/lumidaisy/copyright");
   EXPECT_EQ(copyright.rfind("Format: https://", 0), 0u) << copyright;
   // The leading newline makes each field start a line, and "Files: *" must fill its line.
   for (const char *field : { "\nFiles: *\n", "\nCopyright: ", "\nLicense: " })
      EXPECT_NE(copyright.find(field), std::string::npos) << field;

   std::string out;
   ASSERT_EQ(run_process({ "dpkg-deb", "-f", deb, "Description" }, {}, 30000, &out), 0) << out;
   for (const std::string &line : lines_of(out))
      EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(Package, ProgramsAreStrippedAndHardened)
{
   for (const char *f : { "/usr/bin/lumidaisy", "/usr/bin/lumidaisy-render" }) {
      std::string sections, dynamic, segments, symbols;
      ASSERT_EQ(run_process({ "readelf", "-S", "-W", root + f }, {}, 30000, &sections), 0) << sections;
      // A .symtab section means the symbol table was not stripped; the ".debug_" prefix matches
      // every debugging section.
      EXPECT_EQ(sections.find(".symtab"), std::string::npos) << f << " is not stripped";
      EXPECT_EQ(sections.find(".debug_"), std::string::npos) << f << " keeps debugging sections";
#ifndef LUMIDAISY_SANITIZED
      ASSERT_EQ(run_process({ "readelf", "-d", "-W", root + f }, {}, 30000, &dynamic), 0);
      ASSERT_EQ(run_process({ "readelf", "-l", "-W", root + f }, {}, 30000, &segments), 0);
      ASSERT_EQ(run_process({ "readelf", "--dyn-syms", "-W", root + f }, {}, 30000, &symbols), 0);
      // GNU_RELRO together with BIND_NOW gives full read-only relocations; imports of
      // __stack_chk_fail and __snprintf_chk show the stack protector and fortified calls.
      EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << f << ": no read-only relocations";
      EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << f << ": not bound at load";
      EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << f << ": no stack guard";
      EXPECT_NE(symbols.find("__snprintf_chk"), std::string::npos) << f << ": no checked calls";
#endif
   }
}

}  // namespace
