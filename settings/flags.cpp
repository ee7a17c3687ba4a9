/* Reading long options and the settings flags; applying the flags. */
#include "settings/flags.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

// Holds "--", the name and the terminating NUL, so option_name accepts names of up to 61
// characters; a 62-character name needs 65 bytes and is rejected.
#define NAME_SIZE 64

int scan_decimal(const char **s, long lo, long hi, long *value)
{
   const char *str = *s;
   char *end;

   // strtol would skip leading blanks itself, so the first character must be a digit or a sign;
   // this is what makes " 5" fail.
   if (!((*str >= '0' && *str <= '9') || *str == '-' || *str == '+'))
      return -1;
   // errno is cleared so that ERANGE can only come from this call. end == str catches a bare sign
   // such as "-" or "+".
   errno = 0;
   long v = strtol(str, &end, 10);
   if (end == str || errno == ERANGE || v < lo || v > hi)
      return -1;
   *s = end;
   *value = v;
   return 0;
}

int parse_decimal(const char *text, long lo, long hi, long *value)
{
   long v;

   // The scan must stop exactly at the terminator, so "12x" fails even though scan_decimal alone
   // accepts 12.
   if (scan_decimal(&text, lo, hi, &v) != 0 || *text != '\0')
      return -1;
   *value = v;
   return 0;
}

/* parse_color:
 *  "I:R,G,B" with I in 0..7 and each component any int: 0 and the slot
 *  stored, or -1.
 */
static int parse_color(const char *text, settings_flags *flags)
{
   long i, c[3];

   // The range check on i keeps it a valid index into flags->color; text++ then steps past the
   // ':'.
   if (scan_decimal(&text, 0, DEFAULT_COLORS - 1, &i) != 0 || *text++ != ':')
      return -1;
   for (int k = 0; k < 3; k++) {
      if (scan_decimal(&text, INT_MIN, INT_MAX, &c[k]) != 0)
         return -1;
      // The first two components must be followed by ',' and the last by '\0'. For "3:255,0,-1"
      // this reads slot 3 and components 255, 0 and -1.
      if (*text != (k < 2 ? ',' : '\0'))
         return -1;
      text++;
   }
   // The slot is written only after all three components have parsed, so a bad value leaves any
   // earlier --color for the slot as it was.
   flags->color[i].set = true;
   flags->color[i].r = (int)c[0];
   flags->color[i].g = (int)c[1];
   flags->color[i].b = (int)c[2];
   return 0;
}

/* option_name:
 *  arg up to any '=' as "--name" (one dash made two when single_dash
 *  allows it); false when arg is no long option or its name is too long
 *  to be one of ours.
 */
static bool option_name(const char *arg, bool single_dash, char *name)
{
   const char *start;
   size_t len;

   // A lone "-" or an argument without a leading dash is not a long option.
   if (arg[0] != '-' || arg[1] == '\0')
      return false;
   if (arg[1] == '-')
      start = arg + 2;
   else if (single_dash)
      start = arg + 1;
   else
      return false;
   len = strcspn(start, "=");
   // The 3 counts the two dashes and the NUL that snprintf writes.
   if (len + 3 > NAME_SIZE)
      return false;
   snprintf(name, NAME_SIZE, "--%.*s", (int)len, start);
   return true;
}

/* find_option, find_flag:
 *  The index of name among options[], or the settings row whose flag it
 *  is (setting_row_count for --color); -1 when none.
 */
static int find_option(const char *name, const cmdline_option *options, int count)
{
   for (int i = 0; i < count; i++)
      if (strcmp(name, options[i].name) == 0)
         return i;
   return -1;
}

static int find_flag(const char *name)
{
   for (int i = 0; i < setting_row_count; i++)
      if (strcmp(name, setting_rows[i].flag.name) == 0)
         return i;
   // --color gets the index one past the last row; read_argument tests for that value to send the
   // text to parse_color.
   return (strcmp(name, color_flag.name) == 0) ? setting_row_count : -1;
}

bool is_long_option(const char *arg, const cmdline_option *options, int count, bool single_dash)
{
   char name[NAME_SIZE];

   // find_flag runs only when no program option matches. Either match makes arg a long option.
   return option_name(arg, single_dash, name) &&
          (find_option(name, options, count) >= 0 || find_flag(name) >= 0);
}

int read_argument(int argc, char **argv, int *a, const cmdline_option *options, int count,
                  bool single_dash, settings_flags *flags, int *which, const char **value,
                  char *err, int err_size)
{
   char name[NAME_SIZE];
   const char *arg, *eq;
   int option, flag;
   bool takes_value;
   long v;

   if (*a >= argc)
      return ARG_END;
   // *a moves on before the argument is inspected, so an ARG_BAD result has also used up its
   // argument.
   arg = argv[(*a)++];
   *value = NULL;
   if (arg[0] != '-') {
      *value = arg;
      return ARG_WORD;
   }

   option = flag = -1;
   if (option_name(arg, single_dash, name)) {
      // The program's own options are searched first, so an option with the same name as a
      // settings flag takes its place.
      option = find_option(name, options, count);
      if (option < 0)
         flag = find_flag(name);
   }
   if (option < 0 && flag < 0) {
      snprintf(err, err_size, "unknown option '%s'", arg);
      return ARG_BAD;
   }

   if (option >= 0)
      takes_value = options[option].takes_value;
   else
      takes_value = (flag == setting_row_count) || setting_rows[flag].flag.value != NULL;
   eq = strchr(arg, '=');
   if (!takes_value) {
      if (eq) {
         snprintf(err, err_size, "option '%s' takes no value", name);
         return ARG_BAD;
      }
   }
   else if (eq)
      *value = eq + 1;
   else if (*a < argc)
      *value = argv[(*a)++];
   else {
      snprintf(err, err_size, "option '%s' needs a value", name);
      return ARG_BAD;
   }

   if (option >= 0) {
      *which = option;
      return ARG_OPTION;
   }
   // A flag without a value is a switch and stores 1.
   if (flag < setting_row_count && !takes_value) {
      flags->set[flag] = true;
      flags->value[flag] = 1;
      return ARG_SETTING;
   }
   if (flag == setting_row_count) {
      if (parse_color(*value, flags) == 0)
         return ARG_SETTING;
   }
   else if (parse_decimal(*value, INT_MIN, INT_MAX, &v) == 0) {
      flags->set[flag] = true;
      flags->value[flag] = (int)v;
      return ARG_SETTING;
   }
   // Both a malformed --color text and a non-integer row value end up here.
   snprintf(err, err_size, "bad value '%s' for %s", *value, name);
   return ARG_BAD;
}

void describe_repair(const setting_row *row, char *out, int size)
{
   if (row->repair == REPAIR_ZERO_OUTSIDE)
      snprintf(out, size, "outside %d..%d: 0", row->lo, row->hi);
   else if (row->repair == REPAIR_CLAMP)
      snprintf(out, size, "clamped to %d..%d", row->lo, row->hi);
   else if (row->repair == REPAIR_DEFAULT_OUTSIDE)
      snprintf(out, size, "outside %d..%d: %d", row->lo, row->hi, row->default_value);
   else
      out[0] = '\0';
}

/* print_usage_line:
 *  "  --name VALUE" padded to a column, the help, and the note in
 *  parentheses when there is one.
 */
static void print_usage_line(FILE *f, const char *name, const char *value, const char *help,
                             const char *note)
{
   char left[NAME_SIZE * 2];

   // left is sized NAME_SIZE*2, so snprintf truncates an overly long name and value. The %-23s
   // below pads short text but never cuts long text.
   snprintf(left, sizeof(left), "%s%s%s", name, value ? " " : "", value ? value : "");
   fprintf(f, "  %-23s %s", left, help);
   if (note && note[0])
      fprintf(f, " (%s)", note);
   fputc('\n', f);
}

void print_settings_usage(FILE *f)
{
   char note[64];

   for (int i = 0; i < setting_row_count; i++) {
      const setting_row *row = &setting_rows[i];
      describe_repair(row, note, sizeof(note));
      print_usage_line(f, row->flag.name, row->flag.value, row->flag.help, note);
   }
   // --color has no repair, so its line carries no note.
   print_usage_line(f, color_flag.name, color_flag.value, color_flag.help, NULL);
}

void print_options_usage(FILE *f, const cmdline_option *options, int count)
{
   for (int i = 0; i < count; i++)
      print_usage_line(f, options[i].name, options[i].value, options[i].help, NULL);
}

void apply_settings_flags(const settings_flags *f)
{
   // Each row value goes through set_setting, which applies the row's repair. Colours are written
   // directly, without any repair.
   for (int i = 0; i < setting_row_count; i++)
      if (f->set[i])
         set_setting(&setting_rows[i], f->value[i]);
   for (int i = 0; i < DEFAULT_COLORS; i++) {
      if (f->color[i].set) {
         // The casts keep only the low byte: r = 300 stores 44, and r = -1 stores 255.
         color[i].r = (unsigned char)f->color[i].r;
         color[i].g = (unsigned char)f->color[i].g;
         color[i].b = (unsigned char)f->color[i].b;
      }
   }
}
