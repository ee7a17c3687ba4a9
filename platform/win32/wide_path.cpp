/* The program's paths in the form the system's wide calls take. */
#include "platform/win32/wide_path.h"

#include <allegro.h>

// The whole converted size is checked before anything is written, so a path too long for out gives
// -1 and leaves out untouched instead of holding a cut name.
int wide_path(const char *path, wchar_t *out)
{
   int bytes = (int)(WIDE_PATH_UNITS * sizeof(wchar_t));

   if (uconvert_size(path, U_CURRENT, U_UNICODE) > bytes)
      return -1;
   do_uconvert(path, U_CURRENT, (char *)out, U_UNICODE, bytes);
   return 0;
}

int text_from_wide(const wchar_t *wide, char *out, size_t size)
{
   // The same order as wide_path: measure in the target format, then convert with size as the
   // limit.
   if ((size_t)uconvert_size((const char *)wide, U_UNICODE, U_CURRENT) > size)
      return -1;
   do_uconvert((const char *)wide, U_UNICODE, out, U_CURRENT, (int)size);
   return 0;
}
