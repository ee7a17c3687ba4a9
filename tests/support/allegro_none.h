/* Allegro without hardware for drawing tests, plus small bitmap helpers. */
#ifndef LUMIDAISY_TEST_ALLEGRO_NONE_H
#define LUMIDAISY_TEST_ALLEGRO_NONE_H

#include <allegro.h>
#include <errno.h>
#include <stdlib.h>

/* init_allegro_none:
 *  Installs Allegro with the SYSTEM_NONE driver and 8-bit colour, once per
 *  process. Returns false when that fails.
 */
inline bool init_allegro_none(void)
{
   static int state = 0;   /* 0 not tried, 1 ready, -1 failed */

   if (state == 0) {
      state = (install_allegro(SYSTEM_NONE, &errno, atexit) == 0) ? 1 : -1;
      set_color_depth(8);
   }
   return state == 1;
}

/* pattern_value, fill_pattern:
 *  A deterministic non-trivial index pattern, varied by k.
 */
inline unsigned char pattern_value(int x, int y, int k)
{
   return (unsigned char)(x * 7 + y * 13 + k * 29 + (x * y) % 5);
}

inline void fill_pattern(BITMAP *bmp, int k)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         bmp->line[y][x] = pattern_value(x, y, k);
}

/* same_pixels:
 *  True when a and b have the same size and identical pixels.
 */
inline bool same_pixels(BITMAP *a, BITMAP *b)
{
   if (a->w != b->w || a->h != b->h)
      return false;
   for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++)
         if (a->line[y][x] != b->line[y][x])
            return false;
   return true;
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
