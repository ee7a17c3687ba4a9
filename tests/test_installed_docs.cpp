/* The installed man page and XScreenSaver settings file say what the
 * settings table says: every setting's flag, help, key and default, every
 * control with the table's range and default, and every value a control
 * passes read back by the program's own parser as the setting it names.
 */
#include "app/host.h"
#include "scene/styles.h"
#include "settings/config.h"
#include "settings/flags.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

/* The rows are counted from the table itself, within the room the flags
 * keep for them; every row is whole, and its repair keeps its own range
 * and default and says what it does.
 */
TEST(SettingsTable, EveryRowIsCompleteAndItsOwn)
{
   ASSERT_GT(setting_row_count, 0);
   ASSERT_LE(setting_row_count, SETTING_ROWS_MAX);
   for (int i = 0; i < setting_row_count; i++) {
      const setting_row &row = setting_rows[i];
      ASSERT_TRUE(row.section && row.key && row.value) << "row " << i;
      ASSERT_TRUE(row.flag.name && row.flag.help) << row.key;
      EXPECT_EQ(row.flag.value == nullptr, row.control.kind == CONTROL_CHECKBOX)
         << row.key << ": only a checkbox's flag takes no value";
      EXPECT_EQ(strncmp(row.flag.name, "--", 2), 0) << row.key;
      EXPECT_EQ(repair_setting(&row, row.default_value), row.default_value) << row.key;
      char note[64];
      describe_repair(&row, note, sizeof(note));
      if (row.repair == REPAIR_NONE) {
         EXPECT_STREQ(note, "") << row.key;
      }
      else {
         ASSERT_TRUE(row.repair == REPAIR_ZERO_OUTSIDE || row.repair == REPAIR_CLAMP ||
                     row.repair == REPAIR_DEFAULT_OUTSIDE) << row.key;
         EXPECT_LE(row.lo, row.hi) << row.key;
         EXPECT_NE(strstr(note, (std::to_string(row.lo) + ".." + std::to_string(row.hi)).c_str()), nullptr)
            << row.key << ": " << note;
         for (int v : { row.lo, row.hi })
            EXPECT_EQ(repair_setting(&row, v), v) << row.key;
         for (long v : { (long)row.lo - 1, (long)row.hi + 1, (long)INT_MIN, (long)INT_MAX }) {
            if (v >= row.lo && v <= row.hi)
               continue;
            int r = repair_setting(&row, (int)v);
            EXPECT_TRUE((r >= row.lo && r <= row.hi) || (row.repair == REPAIR_ZERO_OUTSIDE && r == 0))
               << row.key << ": " << v << " repaired to " << r;
         }
      }
      if (row.control.kind != CONTROL_NONE) {
         EXPECT_TRUE(row.control.id && row.control.label) << row.key;
      }
      if (row.control.kind == CONTROL_LIST) {
         EXPECT_TRUE(row.control.choices && row.control.choices[0].id) << row.key;
      }
      for (int j = 0; j < i; j++) {
         EXPECT_STRNE(row.key, setting_rows[j].key);
         EXPECT_STRNE(row.flag.name, setting_rows[j].flag.name);
         EXPECT_NE(row.value, setting_rows[j].value) << row.key;
      }
      EXPECT_STRNE(row.flag.name, color_flag.name);
   }
}

/* read_page:
 *  The installed man page at path, or at path ".gz" compressed.
 */
std::string read_page(const std::string &path)
{
   std::string text;
   if (path_exists(path))
      return read_file(path);
   EXPECT_EQ(run_process({ "gzip", "-dc", path + ".gz" }, {}, 30000, &text), 0) << text;
   return text;
}

class InstalledDocs : public ::testing::Test {
protected:
   static std::string prefix, man, render_man, xml;

   static void SetUpTestSuite()
   {
      std::string out;
      prefix = make_temp_dir();
      ASSERT_EQ(run_process({ CMAKE_COMMAND, "--install", LUMIDAISY_BINARY_DIR, "--prefix", prefix },
                            {}, 120000, &out), 0) << out;
      man = read_page(prefix + "/share/man/man6/lumidaisy.6");
      render_man = read_page(prefix + "/share/man/man1/lumidaisy-render.1");
      xml = read_file(prefix + "/share/xscreensaver/config/lumidaisy.xml");
   }

   static void TearDownTestSuite() { remove_tree(prefix); }
};

std::string InstalledDocs::prefix, InstalledDocs::man, InstalledDocs::render_man, InstalledDocs::xml;

/* man_escaped:
 *  text as a man page writes it: every '-' a minus sign.
 */
std::string man_escaped(const std::string &text)
{
   std::string out;
   for (char c : text)
      out += (c == '-') ? std::string("\\-") : std::string(1, c);
   return out;
}

/* element:
 *  The text of the first element that starts with start, up to its '>'.
 */
std::string element(const std::string &doc, const std::string &start, size_t from = 0)
{
   size_t at = doc.find(start, from);
   if (at == std::string::npos)
      return "";
   return doc.substr(at, doc.find('>', at) - at + 1);
}

/* attribute:
 *  The value of attribute name in an element's text; "<none>" without it.
 */
std::string attribute(const std::string &elem, const std::string &name)
{
   size_t at = elem.find(" " + name + "=\"");
   if (at == std::string::npos)
      return "<none>";
   at += name.size() + 3;
   return elem.substr(at, elem.find('"', at) - at);
}

size_t count(const std::string &doc, const std::string &what)
{
   size_t n = 0;
   for (size_t at = 0; (at = doc.find(what, at)) != std::string::npos; at++)
      n++;
   return n;
}

/* flags_of:
 *  What the program's host parser makes of "--root" and arg ("--style 3").
 */
host_options flags_of(const std::string &arg)
{
   std::vector<std::string> args = { "lumidaisy", "--root" };
   size_t blank = arg.find(' ');
   args.push_back(arg.substr(0, blank));
   if (blank != std::string::npos)
      args.push_back(arg.substr(blank + 1));
   std::vector<char *> argv;
   for (std::string &a : args)
      argv.push_back(&a[0]);
   host_options opt;
   char err[256] = "";
   EXPECT_EQ(parse_host_command_line((int)argv.size(), argv.data(), nullptr, &opt, err, sizeof(err)), 0)
      << arg << ": " << err;
   return opt;
}

/* expect_flags_of_table:
 *  The section "SETTINGS FLAGS" of a man page holds an entry per row (its
 *  flag, help, key, default and the range of its repair) and --color, and
 *  no other flag.
 */
void expect_flags_of_table(const std::string &page)
{
   size_t from = page.find(".SH SETTINGS FLAGS");
   ASSERT_NE(from, std::string::npos);
   std::string section = page.substr(from, page.find(".SH ", from + 1) - from);

   for (int i = 0; i < setting_row_count; i++) {
      const setting_row &row = setting_rows[i];
      std::string tag = row.flag.value
                           ? ".BI " + man_escaped(row.flag.name) + " \" " + row.flag.value + "\"\n"
                           : ".B " + man_escaped(row.flag.name) + "\n";
      size_t at = section.find(tag);
      ASSERT_NE(at, std::string::npos) << row.flag.name;
      std::string entry = section.substr(at, section.find(".TP", at) - at);
      EXPECT_NE(entry.find(man_escaped(row.flag.help)), std::string::npos) << entry;
      EXPECT_NE(entry.find(".B " + std::string(row.key) + "\n"), std::string::npos) << entry;
      EXPECT_NE(entry.find("(default " + std::to_string(row.default_value)), std::string::npos) << entry;
      if (row.repair != REPAIR_NONE) {
         std::string range = std::to_string(row.lo) + "..";
         EXPECT_NE(entry.find(range), std::string::npos) << entry;
      }
   }
   EXPECT_NE(section.find(".BI " + man_escaped(color_flag.name) + " \" " + color_flag.value + "\""),
             std::string::npos);
   size_t plain = 0;
   for (int i = 0; i < setting_row_count; i++)
      plain += setting_rows[i].flag.value ? 0 : 1;
   EXPECT_EQ(count(section, ".BI "), (size_t)setting_row_count - plain + 1) << "a flag that is not in the table";
   EXPECT_EQ(count(section, ".TP\n.B "), plain) << "a flag that is not in the table";
   EXPECT_EQ(page.find('@'), std::string::npos) << "a marker left in the page";
}

TEST_F(InstalledDocs, TheManPagesListEveryFlagOfTheTable)
{
   for (const std::string *page : { &man, &render_man }) {
      SCOPED_TRACE(page == &man ? "lumidaisy.6" : "lumidaisy-render.1");
      expect_flags_of_table(*page);
   }
   /* the render tool's own options keep their entries beside them */
   for (const char *own : { "--size", "--steps", "--fill", "--seed", "--palette-out", "--frames" })
      EXPECT_NE(render_man.find(".TP\n.BI " + man_escaped(own) + " \""), std::string::npos) << own;
   for (const char *own : { "--loop", "--help" })
      EXPECT_NE(render_man.find(".TP\n.B " + man_escaped(own) + "\n"), std::string::npos) << own;
}

TEST_F(InstalledDocs, TheSettingsFileShowsEveryControlOfTheTable)
{
   size_t controls = 0;

   for (int i = 0; i < setting_row_count; i++) {
      const setting_row &row = setting_rows[i];
      const setting_control &c = row.control;
      std::string flag = row.flag.name;

      if (c.kind == CONTROL_LIST) {
         controls++;
         size_t at = xml.find("<select id=\"" + std::string(c.id) + "\">");
         ASSERT_NE(at, std::string::npos) << c.id;
         std::string list = xml.substr(at, xml.find("</select>", at) - at);
         std::string keep = element(list, "<option");
         EXPECT_EQ(attribute(keep, "id"), std::string(c.id) + "-file");
         EXPECT_EQ(attribute(keep, "_label"), c.label);
         EXPECT_EQ(attribute(keep, "arg-set"), "<none>") << "the first entry keeps the file's value";

         size_t n = 0;
         for (const setting_choice *o = c.choices; o->id; o++, n++) {
            std::string opt = element(list, "<option id=\"" + std::string(o->id) + "\"");
            ASSERT_FALSE(opt.empty()) << o->id;
            EXPECT_EQ(attribute(opt, "_label"), o->label);
            host_options parsed = flags_of(attribute(opt, "arg-set"));
            EXPECT_TRUE(parsed.flags.set[i]) << o->id;
            EXPECT_EQ(parsed.flags.value[i], o->value) << o->id;
            EXPECT_EQ(repair_setting(&row, o->value), o->value) << o->id << " is repaired away";
         }
         EXPECT_EQ(count(list, "<option"), n + 1) << c.id;
      }
      else if (c.kind == CONTROL_CHECKBOX) {
         controls++;
         std::string box = element(xml, "<boolean id=\"" + std::string(c.id) + "\"");
         ASSERT_FALSE(box.empty()) << c.id;
         EXPECT_EQ(attribute(box, "_label"), c.label);
         EXPECT_EQ(attribute(box, "arg-set"), flag);
         EXPECT_EQ(attribute(box, "arg-unset"), "<none>") << "unticked keeps the file's value";
         host_options parsed = flags_of(flag);
         EXPECT_TRUE(parsed.flags.set[i]);
         EXPECT_EQ(parsed.flags.value[i], 1);
         EXPECT_NE(repair_setting(&row, 1), row.default_value) << "ticked changes nothing";
      }
      else if (c.kind == CONTROL_SLIDER || c.kind == CONTROL_SPIN) {
         controls++;
         std::string number = element(xml, "<number id=\"" + std::string(c.id) + "\"");
         ASSERT_FALSE(number.empty()) << c.id;
         EXPECT_EQ(attribute(number, "type"), c.kind == CONTROL_SLIDER ? "slider" : "spinbutton");
         EXPECT_EQ(attribute(number, "arg"), flag + " %");
         EXPECT_EQ(attribute(number, "_label"), c.label);
         EXPECT_EQ(attribute(number, "low"), std::to_string(c.low));
         EXPECT_EQ(attribute(number, "high"), std::to_string(c.high));
         EXPECT_EQ(attribute(number, "default"), std::to_string(row.default_value));
         EXPECT_LE(c.low, row.default_value);
         EXPECT_GE(c.high, row.default_value);
         EXPECT_EQ(repair_setting(&row, c.low), c.low) << c.id;
         EXPECT_EQ(repair_setting(&row, c.high), c.high) << c.id;
         if (c.kind == CONTROL_SLIDER) {
            EXPECT_EQ(attribute(number, "_low-label"), c.low_label);
            EXPECT_EQ(attribute(number, "_high-label"), c.high_label);
         }
         host_options parsed = flags_of(flag + " " + std::to_string(c.high));
         EXPECT_TRUE(parsed.flags.set[i]);
         EXPECT_EQ(parsed.flags.value[i], c.high);
      }
   }
   EXPECT_EQ(count(xml, "<select ") + count(xml, "<number ") + count(xml, "<boolean "), controls)
      << "a control that is not in the table";
   EXPECT_NE(xml.find("<command arg=\"--root\"/>"), std::string::npos);
   EXPECT_EQ(xml.find('@'), std::string::npos) << "a marker left in the file";
}

TEST_F(InstalledDocs, TheStyleListNamesEveryStyle)
{
   const setting_row &row = setting_rows[0];
   ASSERT_STREQ(row.key, "style");
   int n = 0;
   for (const setting_choice *o = row.control.choices; o->id; o++, n++) {
      ASSERT_LT(o->value, STYLE_COUNT);
      EXPECT_STREQ(o->label, style_table[o->value].name);
      EXPECT_NE(xml.find("_label=\"" + std::string(style_table[o->value].name) + "\""), std::string::npos);
   }
   EXPECT_EQ(n, STYLE_COUNT);
}

/* block_of:
 *  The lines of text from the line begin to the line end, both included;
 *  "" without them.
 */
std::string block_of(const std::string &text, const std::string &begin, const std::string &end)
{
   size_t from = text.find("\n" + begin + "\n");
   size_t to = (from == std::string::npos) ? from : text.find("\n" + end + "\n", from);
   if (to == std::string::npos)
      return "";
   return text.substr(from + 1, to + end.size() + 2 - (from + 1));
}

/* The README's list of settings flags is what make_docs writes from the
 * table, and names every flag with its help.
 */
TEST(Readme, TheListOfSettingsFlagsIsTheTables)
{
   const std::string begin = "<!-- settings flags: written by make_docs from setting_rows[], do not edit -->";
   const std::string end = "<!-- end of settings flags -->";
   std::string dir = make_temp_dir(), out;
   ASSERT_EQ(run_process({ MAKE_DOCS_BIN, "--readme", LUMIDAISY_SOURCE_DIR "/README.md", dir + "/README.md" },
                         {}, 30000, &out), 0) << out;
   std::string made = block_of(read_file(dir + "/README.md"), begin, end);
   std::string committed = block_of(read_file(LUMIDAISY_SOURCE_DIR "/README.md"), begin, end);
   remove_tree(dir);

   ASSERT_FALSE(committed.empty()) << "README.md lacks the marker lines of its list of settings flags";
   EXPECT_EQ(committed, made) << "README.md's list of settings flags differs from the settings table; "
                                 "write it again with: cmake --build build --target readme";
   for (int i = 0; i < setting_row_count; i++) {
      const setting_row &row = setting_rows[i];
      std::string flag = "`" + std::string(row.flag.name) + (row.flag.value ? " " : "") +
                         (row.flag.value ? row.flag.value : "") + "` | " + row.flag.help;
      EXPECT_NE(made.find(flag), std::string::npos) << flag;
   }
   EXPECT_EQ(count(made, "\n| `--"), (size_t)setting_row_count + 1) << made;
}

}  // namespace
