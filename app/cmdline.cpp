/* Command-line parsing for the entry. */
#include "app/modes.h"
#include "platform/winapi.h"

#include <allegro.h>
#include <stdint.h>
#include <stdlib.h>

int parse_command_line(const char *cmdline, HWND *parent)
{
   const char *s = cmdline;

   if (*s == '-' || *s == '/')
      s++;

   // A blank or ':' after the letter brings the handle: "/p 123" gives 'p' and 123; "/s" alone
   // takes the active window.
   if (*s != '\0' && (s[1] == ' ' || s[1] == ':'))
      *parent = (HWND)(intptr_t)atoi(s + 2);
   else
      *parent = GetActiveWindow();

   return utolower((signed char)*s);
}
