/* The entry: picks the mode from the command line and returns its result. */
#include "app/modes.h"

int previewMode = 0;

int WinMain(HINSTANCE instance, HINSTANCE previous, char *cmdline, int show)
{
   HWND parent;
   int letter = parse_command_line(cmdline, &parent);

   (void)show;

   if (letter == 'c')
      return do_settings(instance, parent);

   if (letter == 'p') {
      previewMode = -1;
      return do_preview(instance, previous, parent);
   }

   previewMode = 0;
   return do_saver();
}
