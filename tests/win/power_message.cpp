/* power_message TITLE WHAT:
 *  Sends the top-level window titled TITLE the system command WHAT, as
 *  the system or a program that darkens the display does: "off"
 *  (SC_MONITORPOWER 2), "low" (SC_MONITORPOWER 1), "on" (SC_MONITORPOWER
 *  -1) or "screensave" (SC_SCREENSAVE). Exit code 0 when the window was
 *  there and took the message, 1 when there is no such window, 3 when
 *  it did not take the message within 10 s, 2 on a wrong call.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

/* say_window: one line on stderr for a top-level window, when none was found. */
static BOOL CALLBACK say_window(HWND window, LPARAM)
{
   char title[128] = "";
   GetWindowTextA(window, title, sizeof(title));
   fprintf(stderr, "window %p \"%s\"%s\n", (void *)window, title,
           IsWindowVisible(window) ? " shown" : "");
   return TRUE;
}

int main(int argc, char **argv)
{
   if (argc != 3)
      return 2;
   WPARAM command = SC_MONITORPOWER;
   LPARAM value = 0;
   if (strcmp(argv[2], "off") == 0)
      value = 2;
   else if (strcmp(argv[2], "low") == 0)
      value = 1;
   else if (strcmp(argv[2], "on") == 0)
      value = -1;
   else if (strcmp(argv[2], "screensave") == 0)
      command = SC_SCREENSAVE;
   else
      return 2;

   HWND window = FindWindowA(NULL, argv[1]);
   if (!window) {
      EnumWindows(say_window, 0);
      return 1;
   }
   DWORD_PTR result = 0;
   if (!SendMessageTimeoutA(window, WM_SYSCOMMAND, command, value, SMTO_ABORTIFHUNG, 10000, &result))
      return 3;
   return 0;
}
