/* lumidaisy_high_heap [COMMAND LINE]:
 *  The screen saver with the address space below 4 GB reserved before it
 *  starts, so that its heap, buffer included, lies above 4 GB: any pointer
 *  cut to 32 bits on the way faults. Exit code 3 when the heap cannot be
 *  placed there; otherwise the saver's own.
 */
#include "tests/win/high_heap.h"

#include <windows.h>

#include <string.h>

int main(int argc, char **argv)
{
   static char cmdline[1024];

   if (reserve_low_memory() != 0)
      return 3;
   for (int i = 1; i < argc; i++) {
      strncat(cmdline, i > 1 ? " " : "", sizeof(cmdline) - strlen(cmdline) - 1);
      strncat(cmdline, argv[i], sizeof(cmdline) - strlen(cmdline) - 1);
   }
   return WinMain(GetModuleHandleA(NULL), NULL, cmdline, SW_SHOW);
}
