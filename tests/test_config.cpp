/* The settings store: folder lookup, reading with repairs, and the write
 * back that reaches the disk at allegro_exit, on real files in a temporary
 * folder.
 */
#include "settings/config.h"
#include "scene/scene.h"
#include "platform/system.h"
#include "platform/winapi.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* The environment of one case: NULL unsets a variable. */
struct folder_env {
   // Value for APPDATA. With xdg and home below, it goes through set_or_unset, so NULL removes the
   // variable while "" sets it empty; the fallback rows treat these two differently.
   const char *appdata;
   const char *xdg;
   const char *home;
};

// setenv with overwrite 1 replaces whatever an earlier case or the real environment left, so each
// case sees exactly its own three values.
void set_or_unset(const char *name, const char *value)
{
   if (value)
      setenv(name, value, 1);
   else
      unsetenv(name);
}

// All three variables are set together, so no case inherits XDG_CONFIG_HOME or HOME from the one
// before.
void apply_env(const folder_env &e)
{
   set_or_unset("APPDATA", e.appdata);
   set_or_unset("XDG_CONFIG_HOME", e.xdg);
   set_or_unset("HOME", e.home);
}

// Splits at '\n' with getline, dropping the newlines. A last line without a newline still comes
// out, a trailing newline adds no empty line, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string &text)
{
   std::vector<std::string> out;
   std::istringstream in(text);
   std::string line;
   while (std::getline(in, line))
      out.push_back(line);
   return out;
}

/* Every section, key and value as the library reads them. */
typedef std::map<std::string, std::map<std::string, std::string>> config_view;

// Builds a map from the library's own listing. Section names are copied into strings before
// free_config_entries releases the list. Each key's value is then looked up by section, so the map
// shows what the library parsed, not the file's bytes.
config_view view_config(void)
{
   config_view view;
   const char **sections = NULL;
   int n = list_config_sections(&sections);
   std::vector<std::string> names;
   for (int i = 0; i < n; i++)
      names.push_back(sections[i]);
   free_config_entries(&sections);
   // The empty name lists keys that come before any section header, such as "top=1" in a
   // hand-written file.
   names.push_back("");   /* keys before any section */

   for (const std::string &s : names) {
      const char **keys = NULL;
      int k = list_config_entries(s.c_str(), &keys);
      for (int i = 0; i < k; i++) {
         const char *v = get_config_string(s.c_str(), keys[i], NULL);
         // A key with no value is recorded as "(null)", so it differs from a key whose value is
         // the empty string.
         view[s][keys[i]] = v ? v : "(null)";
      }
      free_config_entries(&keys);
   }
   return view;
}

/* Each test starts with a fresh library and a temporary folder holding
 * "appdata" (the application-data folder) and "home"; the library is shut
 * down at the end unless the test did it already.
 */
class Config : public ::testing::Test {
protected:
   // tmp is the case's root. folder is the program's data folder under appdata, and ini the
   // settings file inside it. SetUp creates neither, so tests can check what read_config makes.
   std::string tmp, appdata, home, folder, ini;

   void SetUp() override
   {
      tmp = make_temp_dir();
      ASSERT_FALSE(tmp.empty());
      appdata = tmp + "/appdata";
      home = tmp + "/home";
      folder = appdata + "/Quillomar Software";
      ini = folder + "/Lumidaisy.ini";
      ASSERT_EQ(mkdir(appdata.c_str(), 0700), 0);
      ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
      // XDG_CONFIG_HOME is unset and APPDATA and HOME point into tmp, so folder lookup never
      // touches the real user folders.
      apply_env({ appdata.c_str(), NULL, home.c_str() });
      // data_dir is cleared before each start so that a path found by an earlier test cannot pass
      // for one found now.
      data_dir[0] = 0;
      start();
   }

   void TearDown() override
   {
      allegro_exit();
      remove_tree(tmp);
   }

   void start()
   {
      // Called as a helper, an ASSERT failure here returns only from start, not from the calling
      // test; gtest records the failure and the test goes on.
      ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
   }

   void write_ini(const std::string &text)
   {
      // mkdir fails harmlessly when the folder already exists from an earlier write; write_file
      // then replaces the whole file.
      mkdir(folder.c_str(), 0700);
      write_file(ini, text);
   }

   /* A fresh library reading the configuration file alone. */
   config_view reread()
   {
      // Shutting down and starting again drops the library's in-memory settings, so the view
      // reflects only what the file on disk now holds.
      allegro_exit();
      start();
      set_config_file(ini.c_str());
      return view_config();
   }
};

TEST_F(Config, NoFolderVariablesLeaveDataDirEmpty)
{
   // The environment is changed between a shutdown and a fresh start. With all three variables
   // unset, no folder is found or made, yet the defaults (style 6, 8 colours) are still given.
   allegro_exit();
   apply_env({ NULL, NULL, NULL });
   start();
   read_config();
   EXPECT_STREQ(data_dir, "");
   EXPECT_EQ(app_data_folder(), nullptr);
   EXPECT_FALSE(path_exists(folder));
   EXPECT_FALSE(path_exists(tmp + "/Quillomar Software"));
   EXPECT_EQ(style, 6);
   EXPECT_EQ(total_colors, 8);
}

struct fallback_case {
   const char *name;
   // Every '@' is replaced with the case's own fresh folder, so rows never share paths.
   folder_env env;          /* "@" stands for a fresh folder of the case */
   const char *expected;    /* NULL: no application-data folder */
   bool made;               /* the fallback folder is made when missing */
};

// Order of lookup, traced by the rows: non-empty APPDATA wins and is never created. Empty APPDATA
// falls to XDG_CONFIG_HOME when absolute, else to HOME/.config. A fallback is made only when its
// parent exists: "@/x" and "@/.config" are made, while "@/h/.config" is not, because "@/h" is
// missing.
const fallback_case fallbacks[] = {
   { "appdata",             { "@/a", "@/x", "@/h" }, "@/a",         false },
   { "empty appdata",       { "",    "@/x", "@/h" }, "@/x",         true },
   { "xdg",                 { NULL,  "@/x", "@/h" }, "@/x",         true },
   { "relative xdg",        { NULL,  "x",   "@/h" }, "@/h/.config", false },
   { "empty xdg",           { NULL,  "",    "@/h" }, "@/h/.config", false },
   { "home",                { NULL,  NULL,  "@/h" }, "@/h/.config", false },
   { "home with no .config", { NULL, NULL,  "@" },   "@/.config",   true },
   { "empty home",          { "",    "x",   "" },    NULL,          false },
   { "relative xdg alone",  { NULL,  "x",   NULL },  NULL,          false },
};

void make_folders(const std::string &path)
{
   // Creates each prefix ending before a '/' and then the full path. For "/t/c0/h/.config" that is
   // "/t", "/t/c0", "/t/c0/h" and the full path. Existing prefixes fail silently; starting at 1
   // skips the bare "/".
   for (size_t i = 1; i <= path.size(); i++)
      if (i == path.size() || path[i] == '/')
         mkdir(path.substr(0, i).c_str(), 0700);
}

// For example "@/h/.config" with root "/t/case2" becomes "/t/case2/h/.config".
std::string expand(const char *s, const std::string &tmp)
{
   std::string out;
   for (const char *c = s; *c; c++) {
      if (*c == '@')
         out += tmp;
      else
         out += *c;
   }
   return out;
}

TEST_F(Config, ApplicationDataFolderFallbacks)
{
   int n = 0;
   for (const fallback_case &c : fallbacks) {
      SCOPED_TRACE(c.name);
      // A new root for each row means the made-or-not check sees only folders this row's lookup
      // could have created.
      std::string root = tmp + "/case" + std::to_string(n++);
      ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
      std::string a = c.env.appdata ? expand(c.env.appdata, root) : "";
      std::string x = c.env.xdg ? expand(c.env.xdg, root) : "";
      std::string h = c.env.home ? expand(c.env.home, root) : "";
      apply_env({ c.env.appdata ? a.c_str() : NULL, c.env.xdg ? x.c_str() : NULL,
                  c.env.home ? h.c_str() : NULL });

      const char *found = app_data_folder();
      std::string want = c.expected ? expand(c.expected, root) : "";
      // With no folder found, read_config must also leave data_dir empty rather than building a
      // path from nothing.
      if (!c.expected) {
         EXPECT_EQ(found, nullptr);
         data_dir[0] = 0;
         read_config();
         EXPECT_STREQ(data_dir, "");
         continue;
      }
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(std::string(found), want);

      /* a missing $APPDATA or a fallback whose parent is missing is not
         made: only one level is ever created at a time */
      if (c.made) {
         EXPECT_TRUE(path_exists(want));
      }
      data_dir[0] = 0;
      // data_dir names the subfolder even when its parent is missing. The subfolder exists only
      // when the fallback itself was just made, since one level is created per read.
      read_config();
      EXPECT_EQ(std::string(data_dir), want + "/Quillomar Software");
      EXPECT_EQ(path_exists(data_dir), c.made);

      // Once the whole chain exists, reading creates the subfolder as a real directory but still
      // no settings file.
      make_folders(want);
      read_config();
      EXPECT_EQ(std::string(data_dir), want + "/Quillomar Software");
      struct stat st;
      EXPECT_EQ(stat(data_dir, &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_FALSE(path_exists(want + "/Quillomar Software/Lumidaisy.ini"));
   }
}

TEST_F(Config, ReadingCreatesTheFolderNotTheFileAndGivesDefaults)
{
   // The -5 values and the 0x55 fill mean every default must be assigned by read_config. Zeros in
   // slots 8 and up then prove those slots were cleared, not left over.
   style = image = direction = image_direction = -5;
   moire_steps = emboss_distance = total_colors = -5;
   memset(color, 0x55, sizeof(color));
   read_config();
   EXPECT_EQ(std::string(data_dir), folder);
   EXPECT_TRUE(path_exists(folder));

   EXPECT_EQ(style, 6);
   EXPECT_EQ(image, 0);
   EXPECT_EQ(direction, 1);
   EXPECT_EQ(image_direction, 1);
   EXPECT_EQ(moire_steps, 2000);
   EXPECT_EQ(emboss_distance, 128);
   EXPECT_EQ(total_colors, 8);
   // The eight default colours, on a 0..63 scale per channel.
   const int want[8][3] = { { 31, 0, 63 }, { 0, 0, 63 }, { 0, 63, 63 }, { 0, 63, 0 },
                            { 63, 63, 0 }, { 63, 31, 0 }, { 63, 0, 0 }, { 63, 0, 63 } };
   for (int i = 0; i < COLOR_SLOTS; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(color[i].r, i < 8 ? want[i][0] : 0);
      EXPECT_EQ(color[i].g, i < 8 ? want[i][1] : 0);
      EXPECT_EQ(color[i].b, i < 8 ? want[i][2] : 0);
      EXPECT_EQ(color[i].filler, 0);
   }

   /* a read-only run never writes the file, not even at shutdown */
   allegro_exit();
   EXPECT_FALSE(path_exists(ini));
}

struct repair_case {
   const char *section;
   const char *key;
   const char *value;
   int expected;
};

// Worked repairs: style outside 0..7 becomes 0, but empty becomes the default 6. total_colors
// clamps to 3..32 (2→3, 33→32). speed clamps to 25..400, and empty gives 100. style5_steps outside
// 0..33554431 gives 2000. Colour channels keep only the low byte: 300→44, 256→0, -1→255, 0x1ff
// (511)→255, while 64 stays 64. Numbers past int's range first saturate, so "4294967297" becomes
// INT_MAX and style then drops to 0.
const repair_case repairs[] = {
   { "settings", "style",                 "7",           7 },
   { "settings", "style",                 "8",           0 },
   { "settings", "style",                 "-1",          0 },
   { "settings", "style",                 "0",           0 },
   { "settings", "image",                 "1",           1 },
   { "settings", "image",                 "2",           0 },
   { "settings", "image",                 "-1",          0 },
   { "settings", "total_colors",          "0",           3 },
   { "settings", "total_colors",          "-40",         3 },
   { "settings", "total_colors",          "2",           3 },
   { "settings", "total_colors",          "3",           3 },
   { "settings", "total_colors",          "12",          12 },
   { "settings", "total_colors",          "32",          32 },
   { "settings", "total_colors",          "33",          32 },
   { "settings", "style_direction",       "2",           2 },
   { "settings", "image_direction",       "0",           0 },
   /* moire steps that would never finish the turn: the default */
   { "settings", "style5_steps",          "-7",          2000 },
   { "settings", "style5_steps",          "-1",          2000 },
   { "settings", "style5_steps",          "0",           0 },
   { "settings", "style5_steps",          "33554431",    33554431 },
   { "settings", "style5_steps",          "33554432",    2000 },
   { "settings", "style5_steps",          "2147483647",  2000 },
   { "settings", "image_emboss_distance", "1000",        1000 },
   { "settings", "style",                 "",            6 },    /* empty value: default */
   { "settings", "speed",                 "25",          25 },
   { "settings", "speed",                 "24",          25 },
   { "settings", "speed",                 "0",           25 },
   { "settings", "speed",                 "-100",        25 },
   { "settings", "speed",                 "400",         400 },
   { "settings", "speed",                 "401",         400 },
   { "settings", "speed",                 "fast",        25 },   /* no number: 0, clamped */
   /* beyond the range of an int: its nearest end, then the repair */
   { "settings", "speed",                 "4294967295",  400 },
   { "settings", "speed",                 "99999999999999999999999", 400 },
   { "settings", "speed",                 "-4294967296", 25 },
   { "settings", "style",                 "4294967297",  0 },
   { "settings", "speed",                 "",            100 },
   { "settings", "smooth",                "1",           1 },
   { "settings", "smooth",                "7",           7 },    /* any non-zero is on */
   { "settings", "smooth",                "0",           0 },
   { "settings", "smooth",                "",            0 },
   { "color3",   "r",                     "64",          64 },
   { "color3",   "g",                     "256",         0 },
   { "color3",   "b",                     "300",         44 },
   { "color0",   "r",                     "-1",          255 },
   { "color7",   "b",                     "0x1ff",       255 },
};

int field_of(const char *section, const char *key)
{
   // For a "colorN" section, atoi of the digits picks the slot. The key's first letter picks r or
   // g; any other key reads b.
   if (strncmp(section, "color", 5) == 0) {
      const RGB &c = color[atoi(section + 5)];
      return key[0] == 'r' ? c.r : key[0] == 'g' ? c.g : c.b;
   }
   if (!strcmp(key, "style")) return style;
   if (!strcmp(key, "image")) return image;
   if (!strcmp(key, "style_direction")) return direction;
   if (!strcmp(key, "image_direction")) return image_direction;
   if (!strcmp(key, "style5_steps")) return moire_steps;
   if (!strcmp(key, "image_emboss_distance")) return emboss_distance;
   if (!strcmp(key, "total_colors")) return total_colors;
   if (!strcmp(key, "speed")) return speed;
   if (!strcmp(key, "smooth")) return smooth;
   ADD_FAILURE() << "unknown key " << key;
   return 0;
}

TEST_F(Config, RepairsAndStoredValues)
{
   for (const repair_case &c : repairs) {
      SCOPED_TRACE(std::string(c.section) + "." + c.key + "=" + c.value);
      // Each row replaces the whole file with one key, so every other setting returns to its
      // default. The test relies on read_config rereading the file within one run.
      write_ini(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
      read_config();
      EXPECT_EQ(field_of(c.section, c.key), c.expected);
   }
}

TEST_F(Config, ColourSectionsOnlyZeroToSeven)
{
   // total_colors is 12, but colour sections above 7 are ignored. color8 and color31 leave slots 8
   // and up at zero, while missing keys in slots 0..7 take the slot's default (slot 2's blue is
   // 63).
   write_ini("[settings]\ntotal_colors=12\n"
             "[color2]\nr=1\ng=2\n"
             "[color8]\nr=9\ng=9\nb=9\n"
             "[color31]\nr=9\n");
   read_config();
   EXPECT_EQ(total_colors, 12);
   EXPECT_EQ(color[2].r, 1);
   EXPECT_EQ(color[2].g, 2);
   EXPECT_EQ(color[2].b, 63);   /* missing key: default of the slot */
   EXPECT_EQ(color[1].b, 63);   /* missing section: default of the slot */
   for (int i = 8; i < COLOR_SLOTS; i++) {
      EXPECT_EQ(color[i].r, 0) << i;
      EXPECT_EQ(color[i].g, 0) << i;
      EXPECT_EQ(color[i].b, 0) << i;
   }
}

TEST_F(Config, MalformedLinesDoNotStopReading)
{
   // Lines without '=', an unclosed header, a bare "=" and a bare "r" are skipped. Spaces around
   // '=' and a trailing '#' comment after a value are allowed, so "image = 1   # peace" reads 1.
   write_ini("[settings]\n"
             "this line has no equals sign\n"
             "[unclosed\n"
             "=\n"
             "style=3\n"
             "image = 1   # peace\n"
             "\n"
             "[color0]\n"
             "r\n"
             "g=5\n");
   read_config();
   EXPECT_EQ(style, 3);
   EXPECT_EQ(image, 1);
   EXPECT_EQ(color[0].g, 5);
}

TEST_F(Config, WriteIntoAFreshFileHoldsExactlyTheSevenKeys)
{
   read_config();
   style = 3;
   image = 1;
   image_direction = 0;
   direction = 2;
   emboss_distance = -9;
   moire_steps = 77;
   total_colors = 20;
   speed = 200;
   smooth = 1;
   color[0].r = 1;
   EXPECT_EQ(write_config(), 0);
   EXPECT_TRUE(path_exists(ini));    /* on the disk at once, not at shutdown */
   allegro_exit();

   std::vector<std::string> written;
   for (const std::string &l : lines_of(read_file(ini)))
      if (!l.empty())
         written.push_back(l);
   // Only these seven keys are written, in this order. style5_steps, total_colors and colours are
   // not written, so moire_steps rereads as its default 2000, and emboss -9 comes back unrepaired.
   const std::vector<std::string> want = {
      "[settings]", "style = 3", "image = 1", "image_direction = 0",
      "style_direction = 2", "image_emboss_distance = -9", "speed = 200", "smooth = 1",
   };
   EXPECT_EQ(written, want);

   data_dir[0] = 0;
   start();
   read_config();
   EXPECT_EQ(style, 3);
   EXPECT_EQ(direction, 2);
   EXPECT_EQ(emboss_distance, -9);
   EXPECT_EQ(speed, 200);
   EXPECT_EQ(smooth, 1);
   EXPECT_EQ(moire_steps, 2000);
}

/* Hand-written files: everything the program does not write is read back
 * the same after a write and shutdown, every '#' comment stays in order,
 * and the seven keys hold the last values written in section "settings".
 */
const char *const hand_written[] = {
   /* all seven keys present */
   "# my colours\n"
   "[settings]\nstyle=1\nimage=0\nimage_direction=1\nstyle_direction=1\n"
   "image_emboss_distance=128\nstyle5_steps=500\ntotal_colors=5\nspeed=50\nsmooth=0\n\n"
   "[color0]\nr=10\ng=20\nb=30 # dark\n\n[mine]\nnote=keep me\n",

   /* keys missing, other sections and comments after "settings" */
   "top=1\n"
   "; semicolon comment\n"
   "[settings]\n"
   "total_colors=12\n"
   "# written by hand\n"
   "odd line\n"
   "\n"
   "[color1]\nr=1\n# after r\nb=2\n\n"
   "[other]\nstyle=99\nimage=99\n",

   /* "settings" directly followed by further sections, no blank line */
   "[settings]\nstyle5_steps=10\n# steps\n[color0]\nr=5\n[extra]\nimage=42\n",

   /* the same with only a comment in "settings", twice, and a blank line later */
   "[settings]\n# nothing yet\n[color0]\nr=5\n[settings]\nstyle=1\n[extra]\nx=1\n\n[last]\ny=2\n",

   /* "settings" last, no newline at the end */
   "[color2]\ng=7\n[settings]\nstyle=2",
};

TEST_F(Config, WriteKeepsHandWrittenContent)
{
   for (const char *text : hand_written) {
      SCOPED_TRACE(text);
      write_ini(text);
      // before is the library's parsed view of the hand-written file. want then overrides just the
      // seven written keys, so every other section, key and value must survive unchanged.
      config_view before = reread();

      allegro_exit();
      start();
      read_config();
      style = 4;
      image = 0;
      write_config();   /* a second write in the same run must win */
      style = 5;
      image = 1;
      image_direction = 0;
      direction = -3;
      emboss_distance = 7;
      speed = 300;
      smooth = 2;
      write_config();
      // Shutting down before reading the file checks what is on disk after shutdown, not only the
      // library's memory.
      allegro_exit();

      std::string out = read_file(ini);
      config_view after = reread();
      config_view want = before;
      want["[settings]"]["style"] = "5";
      want["[settings]"]["image"] = "1";
      want["[settings]"]["image_direction"] = "0";
      want["[settings]"]["style_direction"] = "-3";
      want["[settings]"]["image_emboss_distance"] = "7";
      want["[settings]"]["speed"] = "300";
      want["[settings]"]["smooth"] = "2";
      EXPECT_EQ(after, want) << "written:\n" << out;

      // Only lines starting with '#' are compared; ';' lines and blank lines are not checked here.
      std::vector<std::string> comments_in, comments_out;
      for (const std::string &l : lines_of(text))
         if (!l.empty() && l[0] == '#')
            comments_in.push_back(l);
      for (const std::string &l : lines_of(out))
         if (!l.empty() && l[0] == '#')
            comments_out.push_back(l);
      EXPECT_EQ(comments_out, comments_in);

      read_config();
      EXPECT_EQ(style, 5);
      EXPECT_EQ(image, 1);
      EXPECT_EQ(direction, -3);
      // Removing the file means no part of this text's output can leak into the next text's
      // comparison.
      remove(ini.c_str());
   }
}

TEST_F(Config, ReadOnlyRunLeavesAnExistingFileUntouched)
{
   // With no write_config, shutdown must leave the file byte for byte the same, including the odd
   // line and the ';' comment.
   const char *text = "[settings]\nstyle=3\nodd line\n;c\n";
   write_ini(text);
   read_config();
   EXPECT_EQ(style, 3);
   allegro_exit();
   EXPECT_EQ(read_file(ini), text);
}

}  // namespace
