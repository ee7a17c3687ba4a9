/* The per-user application-data folder and folder creation. */
#include "platform/system.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

// Holds the "$HOME/.config" result; every call that reaches the HOME case rewrites it.
static char home_config[1024];

const char *app_data_folder(void)
{
   const char *value;

   value = getenv("APPDATA");
   if (value && value[0])
      return value;

   value = getenv("XDG_CONFIG_HOME");
   if (value && value[0] == '/') {
      // mkdir's result is not checked: a folder that already exists makes it fail, and the value
      // is still returned.
      mkdir(value, 0700);
      return value;
   }

   value = getenv("HOME");
   if (value && value[0]) {
      snprintf(home_config, sizeof(home_config), "%s/.config", value);
      mkdir(home_config, 0700);
      return home_config;
   }

   return NULL;
}

int create_folder(const char *path)
{
   // 0 only when mkdir made the folder; an existing folder counts as failure, and the umask trims
   // mode 0777.
   return mkdir(path, 0777) == 0 ? 0 : -1;
}
