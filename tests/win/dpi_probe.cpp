/* dpi_probe TITLE:
 *  Prints "awareness N" for the top-level window titled TITLE: the DPI
 *  awareness its process runs with (0 unaware, 1 system aware, 2 per
 *  monitor), as Windows reports it to other processes. Exit code 0 when
 *  the window was there, 1 otherwise.
 */
#include <windows.h>

#include <stdio.h>

int main(int argc, char **argv)
{
   if (argc != 2)
      return 2;
   HWND window = FindWindowA(NULL, argv[1]);
   if (!window)
      return 1;
   DPI_AWARENESS_CONTEXT context = GetWindowDpiAwarenessContext(window);
   printf("awareness %d\n", (int)GetAwarenessFromDpiAwarenessContext(context));
   return 0;
}
