/* The per-user application-data folder on Windows. */
#include "platform/system.h"
#include "platform/winapi.h"

#include <stdlib.h>

const char *app_data_folder(void)
{
   const char *appdata = getenv("APPDATA");

   return (appdata && appdata[0]) ? appdata : NULL;
}
