/* make_docs:
 *  Writes the installed texts that describe the settings, from the
 *  settings table: "make_docs --man TEMPLATE OUT" copies the man page
 *  TEMPLATE to OUT with the line "@SETTINGS_FLAGS@" replaced by one entry
 *  per settings flag; "make_docs --xml TEMPLATE OUT" copies XScreenSaver's
 *  settings file with the line "@SETTINGS_CONTROLS@" replaced by one
 *  control per setting that has one. Exits 0, or 1 with one line on a file
 *  it cannot read or write or a template without its marker.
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

   for (int i = 0; i < SETTING_ROWS; i++) {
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
   for (int i = 0; i < SETTING_ROWS; i++) {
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

/* fill_template:
 *  Copies template to out, the marker line replaced by what write() writes.
 *  0 on success, -1 with one line on stderr.
 */
static int fill_template(const char *template_path, const char *out_path, const char *marker,
                         void (*write)(FILE *f))
{
   char line[LINE_SIZE];
   bool found = false;
   FILE *in, *out;
   int failed;

   in = fopen(template_path, "r");
   if (!in) {
      fprintf(stderr, "make_docs: cannot read %s\n", template_path);
      return -1;
   }
   out = fopen(out_path, "w");
   if (!out) {
      fclose(in);
      fprintf(stderr, "make_docs: cannot write %s\n", out_path);
      return -1;
   }
   while (fgets(line, sizeof(line), in)) {
      if (strcmp(line, marker) == 0) {
         write(out);
         found = true;
      }
      else
         fputs(line, out);
   }
   failed = ferror(in) || !found;
   fclose(in);
   if (fclose(out) != 0)
      failed = true;
   if (failed) {
      remove(out_path);
      fprintf(stderr, "make_docs: %s: %s\n", template_path,
              found ? "cannot be copied" : "no marker line");
      return -1;
   }
   return 0;
}

int main(int argc, char **argv)
{
   if (argc == 4 && strcmp(argv[1], "--man") == 0)
      return fill_template(argv[2], argv[3], "@SETTINGS_FLAGS@\n", write_man_flags) ? 1 : 0;
   if (argc == 4 && strcmp(argv[1], "--xml") == 0)
      return fill_template(argv[2], argv[3], "@SETTINGS_CONTROLS@\n", write_xml_controls) ? 1 : 0;
   fprintf(stderr, "usage: make_docs --man|--xml TEMPLATE OUT\n");
   return 1;
}
