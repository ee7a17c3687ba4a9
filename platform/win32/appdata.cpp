/* The per-user application-data folder on Windows. */
#include "platform/system.h"
#include "platform/winapi.h"
#include "platform/win32/wide_path.h"

/* The folder, in the library's text format. */
static char appdata[1024];

/* app_data_folder:
 *  %APPDATA% as the system holds it (its wide form, so every name Windows
 *  allows comes through, not only those of the current code page), in the
 *  library's text format. A value too long for the library to open files
 *  under it whole counts as none.
 */
const char *app_data_folder(void)
{
   wchar_t value[WIDE_PATH_UNITS];
   DWORD n = GetEnvironmentVariableW(L"APPDATA", value, WIDE_PATH_UNITS);

   if (n == 0 || n >= WIDE_PATH_UNITS)
      return NULL;
   if (text_from_wide(value, appdata, sizeof(appdata)) != 0)
      return NULL;
   return appdata;
}
