/* Command-line parsing for the entry. */
#include "app/modes.h"
#include "platform/winapi.h"

#include <allegro.h>
#include <stdint.h>

/* parse_handle:
 *  The decimal window handle at s, read as atoi reads it (leading blanks
 *  skipped, digits up to the first other character, 0 without digits). A
 *  value that does not fit in 32 bits, or a negative one, names no window
 *  and gives a handle that cannot name one, instead of wrapping round.
 */
static HWND parse_handle(const char *s)
{
   unsigned long long v = 0;
   int negative = 0;

   while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
      s++;
   if (*s == '+' || *s == '-')
      negative = (*s++ == '-');
   for (; *s >= '0' && *s <= '9'; s++) {
      v = v * 10 + (unsigned)(*s - '0');
      if (v > 0xFFFFFFFFULL)
         return (HWND)(intptr_t)-1;
   }
   if (negative && v != 0)
      return (HWND)(intptr_t)-1;
   return (HWND)(uintptr_t)v;
}

int parse_command_line(const char *cmdline, HWND *parent)
{
   const char *s = cmdline;

   if (*s == '-' || *s == '/')
      s++;

   if (*s != '\0' && (s[1] == ' ' || s[1] == ':'))
      *parent = parse_handle(s + 2);
   else
      *parent = GetActiveWindow();

   return utolower((signed char)*s);
}
