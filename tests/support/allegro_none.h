/* Allegro without hardware, set up once per test program, and small
 * helpers for 8-bit memory bitmaps.
 */
#ifndef LUMIDAISY_TEST_ALLEGRO_NONE_H
#define LUMIDAISY_TEST_ALLEGRO_NONE_H

#include <allegro.h>
#include <errno.h>
#include <stdlib.h>

/* allegro_none_init:
 *  install_allegro(SYSTEM_NONE) and 8-bit colour depth, on the first call
 *  only. Returns false when the library cannot start.
 */
inline bool allegro_none_init(void)
{
   static int result = [] {
      int r = install_allegro(SYSTEM_NONE, &errno, atexit);
      set_color_depth(8);
      return r;
   }();
   return result == 0;
}

/* make_filled:
 *  A w x h 8-bit memory bitmap holding index fill everywhere.
 */
inline BITMAP *make_filled(int w, int h, int fill)
{
   BITMAP *bmp = create_bitmap_ex(8, w, h);
   if (bmp)
      clear_to_color(bmp, fill);
   return bmp;
}

#endif
