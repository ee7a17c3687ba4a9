/* make_docs:
 *  Writes the texts that describe the settings, from the settings table:
 *  "make_docs --man TEMPLATE OUT" copies a man page TEMPLATE to OUT with
 *  the line "@SETTINGS_FLAGS@" replaced by one entry per settings flag;
 *  "make_docs --xml TEMPLATE OUT" copies XScreenSaver's settings file with
 *  the line "@SETTINGS_CONTROLS@" replaced by one control per setting that
 *  has one; "make_docs --readme README [OUT]" copies README to OUT (README
 *  itself without OUT) with the lines between its two marker lines
 *  replaced by a table of the settings flags. OUT is written beside itself
 *  first and takes its place once complete. Exits 0, or 1 with one line on
 *  a file it cannot read or write or a text without its markers.
 */
#include "settings/config.h"
#include "settings/flags.h"

#include <stdio.h>
#include <string.h>

#define LINE_SIZE 4096

/* man_text:
 *  text for a man page: backslashes doubled, every '-' a minus sign.
 */
static void man_text(FILE *f, const char *text)
{
   for (; *text; text++) {
      if (*text == '\\')
         fputs("\\\\", f);
      else if (*text == '-')
         fputs("\\-", f);
      else
         fputc(*text, f);
   }
}

/* man_flag:
 *  One entry: the flag and its value (when it takes one) in the tag, the
 *  help line below.
 */
static void man_flag(FILE *f, const flag_text *flag)
{
   fputs(flag->value ? ".TP\n.BI " : ".TP\n.B ", f);
   man_text(f, flag->name);
   if (flag->value) {
      fputs(" \" ", f);
      man_text(f, flag->value);
      fputs("\"", f);
   }
   fputc('\n', f);
   man_text(f, flag->help);
}

static void write_man_flags(FILE *f)
{
   char note[64];

   for (int i = 0; i < setting_row_count; i++) {
      const setting_row *row = &setting_rows[i];
      man_flag(f, &row->flag);
      describe_repair(row, note, sizeof(note));
      if (note[0]) {
         fputs(" (", f);
         man_text(f, note);
         fputc(')', f);
      }
      fputs(".\nIn the settings file: key\n.B ", f);
      man_text(f, row->key);
      fprintf(f, "\n(default %d", row->default_value);
      if (!row->written)
         fputs("; only set by hand", f);
      fputs(").\n", f);
      if (row->control.kind == CONTROL_LIST) {
         fputs("Values:", f);
         for (const setting_choice *c = row->control.choices; c->id; c++) {
            fprintf(f, "%s %d ", (c == row->control.choices) ? "" : ",", c->value);
            man_text(f, c->label);
         }
         fputs(".\n", f);
      }
   }
   man_flag(f, &color_flag);
   fputs(".\n", f);
}

/* xml_text:
 *  text inside an XML attribute value.
 */
static void xml_text(FILE *f, const char *text)
{
   for (; *text; text++) {
      switch (*text) {
         case '&': fputs("&amp;", f); break;
         case '<': fputs("&lt;", f); break;
         case '>': fputs("&gt;", f); break;
         case '"': fputs("&quot;", f); break;
         default: fputc(*text, f); break;
      }
   }
}

static void xml_attribute(FILE *f, const char *name, const char *value)
{
   fprintf(f, " %s=\"", name);
   xml_text(f, value);
   fputc('"', f);
}

static void write_xml_controls(FILE *f)
{
   for (int i = 0; i < setting_row_count; i++) {
      const setting_row *row = &setting_rows[i];
      const setting_control *c = &row->control;
      char arg[128];

      if (c->kind == CONTROL_LIST) {
         fputs("  <select", f);
         xml_attribute(f, "id", c->id);
         fputs(">\n    <option", f);
         snprintf(arg, sizeof(arg), "%s-file", c->id);
         xml_attribute(f, "id", arg);
         xml_attribute(f, "_label", c->label);
         fputs("/>\n", f);
         for (const setting_choice *o = c->choices; o->id; o++) {
            fputs("    <option", f);
            xml_attribute(f, "id", o->id);
            xml_attribute(f, "_label", o->label);
            snprintf(arg, sizeof(arg), "%s %d", row->flag.name, o->value);
            xml_attribute(f, "arg-set", arg);
            fputs("/>\n", f);
         }
         fputs("  </select>\n\n", f);
      }
      else if (c->kind == CONTROL_CHECKBOX) {
         fputs("  <boolean", f);
         xml_attribute(f, "id", c->id);
         xml_attribute(f, "_label", c->label);
         xml_attribute(f, "arg-set", row->flag.name);
         fputs("/>\n\n", f);
      }
      else if (c->kind == CONTROL_SLIDER || c->kind == CONTROL_SPIN) {
         fputs("  <number", f);
         xml_attribute(f, "id", c->id);
         xml_attribute(f, "type", (c->kind == CONTROL_SLIDER) ? "slider" : "spinbutton");
         snprintf(arg, sizeof(arg), "%s %%", row->flag.name);
         xml_attribute(f, "arg", arg);
         fputs("\n         ", f);
         xml_attribute(f, "_label", c->label);
         if (c->kind == CONTROL_SLIDER) {
            xml_attribute(f, "_low-label", c->low_label);
            xml_attribute(f, "_high-label", c->high_label);
         }
         fprintf(f, "\n          low=\"%d\" high=\"%d\" default=\"%d\"/>\n\n",
                 c->low, c->high, row->default_value);
      }
   }
}

/* The README's list of settings flags lies between these two lines. */
static const char readme_begin[] =
   "<!-- settings flags: written by make_docs from setting_rows[], do not edit -->\n";
static const char readme_end[] = "<!-- end of settings flags -->\n";

/* md_text:
 *  text inside a Markdown table cell: every '|' escaped.
 */
static void md_text(FILE *f, const char *text)
{
   for (; *text; text++) {
      if (*text == '|')
         fputc('\\', f);
      fputc(*text, f);
   }
}

/* md_flag:
 *  A row's first two cells: the flag with its value (when it takes one) in
 *  code, the help.
 */
static void md_flag(FILE *f, const flag_text *flag)
{
   fputs("| `", f);
   md_text(f, flag->name);
   if (flag->value) {
      fputc(' ', f);
      md_text(f, flag->value);
   }
   fputs("` | ", f);
   md_text(f, flag->help);
}

/* write_readme_flags:
 *  A Markdown table of the settings flags: one line per row with its help
 *  and repair, its key and its default, then the colour flag.
 */
static void write_readme_flags(FILE *f)
{
   char note[64];

   fputs("| Flag | What it sets | Key in the settings file | Default |\n|---|---|---|---|\n", f);
   for (int i = 0; i < setting_row_count; i++) {
      const setting_row *row = &setting_rows[i];
      md_flag(f, &row->flag);
      describe_repair(row, note, sizeof(note));
      if (note[0]) {
         fputs(" (", f);
         md_text(f, note);
         fputc(')', f);
      }
      fputs(" | `", f);
      md_text(f, row->key);
      fputc('`', f);
      if (!row->written)
         fputs(", only set by hand", f);
      fprintf(f, " | %d |\n", row->default_value);
   }
   md_flag(f, &color_flag);
   fprintf(f, " | `r`, `g`, `b` of sections `color0`..`color%d` | |\n", DEFAULT_COLORS - 1);
}

/* fill_template:
 *  Copies template to out with what write() writes in place of the lines
 *  from the line begin to the line end, or in place of the line begin
 *  alone when end is NULL; the line begin and end themselves stay when end
 *  is given. out is written as out ".new" and renamed over out once
 *  complete, so template and out may be one file. 0 on success, -1 with
 *  one line on stderr and out untouched.
 */
static int fill_template(const char *template_path, const char *out_path, const char *begin,
                         const char *end, void (*write)(FILE *f))
{
   char line[LINE_SIZE], tmp[LINE_SIZE];
   enum { BEFORE, INSIDE, AFTER } state = BEFORE;
   FILE *in, *out;
   int failed;

   if (snprintf(tmp, sizeof(tmp), "%s.new", out_path) >= (int)sizeof(tmp)) {
      fprintf(stderr, "make_docs: %s: name too long\n", out_path);
      return -1;
   }
   in = fopen(template_path, "r");
   if (!in) {
      fprintf(stderr, "make_docs: cannot read %s\n", template_path);
      return -1;
   }
   out = fopen(tmp, "w");
   if (!out) {
      fclose(in);
      fprintf(stderr, "make_docs: cannot write %s\n", tmp);
      return -1;
   }
   while (fgets(line, sizeof(line), in)) {
      if (state == BEFORE && strcmp(line, begin) == 0) {
         if (end)
            fputs(line, out);
         write(out);
         state = end ? INSIDE : AFTER;
      }
      else if (state == INSIDE) {
         if (strcmp(line, end) == 0) {
            fputs(line, out);
            state = AFTER;
         }
      }
      else
         fputs(line, out);
   }
   failed = ferror(in) || state != AFTER;
   fclose(in);
   if (fclose(out) != 0)
      failed = true;
   if (!failed && rename(tmp, out_path) != 0) {
      remove(tmp);
      fprintf(stderr, "make_docs: cannot write %s\n", out_path);
      return -1;
   }
   if (failed) {
      remove(tmp);
      fprintf(stderr, "make_docs: %s: %s\n", template_path,
              state == AFTER ? "cannot be copied" : "no marker line");
      return -1;
   }
   return 0;
}

int main(int argc, char **argv)
{
   if (argc == 4 && strcmp(argv[1], "--man") == 0)
      return fill_template(argv[2], argv[3], "@SETTINGS_FLAGS@\n", NULL, write_man_flags) ? 1 : 0;
   if (argc == 4 && strcmp(argv[1], "--xml") == 0)
      return fill_template(argv[2], argv[3], "@SETTINGS_CONTROLS@\n", NULL, write_xml_controls) ? 1 : 0;
   if ((argc == 3 || argc == 4) && strcmp(argv[1], "--readme") == 0)
      return fill_template(argv[2], argv[argc - 1], readme_begin, readme_end, write_readme_flags) ? 1 : 0;
   fprintf(stderr, "usage: make_docs --man|--xml TEMPLATE OUT\n"
                   "       make_docs --readme README [OUT]\n");
   return 1;
}
