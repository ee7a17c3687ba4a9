/* display_change TITLE:
 *  Sends the top-level window titled TITLE what every top-level window
 *  gets when a monitor is added or removed or the layout changes:
 *  WM_DISPLAYCHANGE with the primary monitor's colour depth and size.
 *  Exit code 0 when the window was there and took the message, 1 when
 *  there is no such window.
 */
#include <windows.h>

int main(int argc, char **argv)
{
   if (argc != 2)
      return 2;
   HWND window = FindWindowA(NULL, argv[1]);
   if (!window)
      return 1;

   HDC screen = GetDC(NULL);
   int depth = GetDeviceCaps(screen, BITSPIXEL);
   ReleaseDC(NULL, screen);
   DWORD_PTR result = 0;
   LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
   if (!SendMessageTimeoutA(window, WM_DISPLAYCHANGE, (WPARAM)depth, size, SMTO_ABORTIFHUNG, 10000, &result))
      return 1;
   return 0;
}
