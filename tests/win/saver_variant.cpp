/* lumidaisy_variant [--high-heap] [--no-8bit] [COMMAND LINE]:
 *  The screen saver started from its own WinMain after one or both
 *  changes to its surroundings:
 *  --high-heap  the address space below 4 GB is reserved first, so that
 *               the heap, buffer included, lies above 4 GB: any pointer
 *               cut to 32 bits on the way faults;
 *  --no-8bit    the library's full-screen drivers refuse 8-bit modes, as
 *               some current displays and drivers do.
 *  Exit code 3 when the heap cannot be placed above 4 GB; otherwise the
 *  saver's own.
 */
#include "tests/win/high_heap.h"

#include <allegro.h>
#include <winalleg.h>

#include <stdlib.h>
#include <string.h>

typedef BITMAP *(*gfx_init_fn)(int w, int h, int v_w, int v_h, int color_depth);

static GFX_DRIVER *const fullscreen[] = { &gfx_directx_accel, &gfx_directx_soft, &gfx_directx_safe };
static gfx_init_fn original[3];

/* refuse_8bit_i:
 *  The full-screen drivers' init, refusing 8 bits per pixel.
 */
template <int i>
static BITMAP *refuse_8bit(int w, int h, int v_w, int v_h, int color_depth)
{
   if (color_depth == 8)
      return NULL;
   return original[i](w, h, v_w, v_h, color_depth);
}

static const gfx_init_fn refusing[3] = { refuse_8bit<0>, refuse_8bit<1>, refuse_8bit<2> };

int main(int argc, char **argv)
{
   static char cmdline[1024];
   int i = 1;

   for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
      if (strcmp(argv[i], "--high-heap") == 0 && reserve_low_memory() != 0)
         return 3;
      if (strcmp(argv[i], "--no-8bit") == 0)
         for (int d = 0; d < 3; d++) {
            original[d] = fullscreen[d]->init;
            fullscreen[d]->init = refusing[d];
         }
   }
   /* the saver reads its arguments from the runtime: it sees only its own */
   __argv[i - 1] = argv[0];
   __argv += i - 1;
   __argc -= i - 1;
   for (int first = i; i < argc; i++) {
      strncat(cmdline, i > first ? " " : "", sizeof(cmdline) - strlen(cmdline) - 1);
      strncat(cmdline, argv[i], sizeof(cmdline) - strlen(cmdline) - 1);
   }
   return WinMain(GetModuleHandleA(NULL), NULL, cmdline, SW_SHOW);
}
