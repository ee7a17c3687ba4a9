/* Showing buffer on the full-screen mode's screen, also where the display
 * offered no 8-bit mode and the screen is deeper, or on the window over
 * several monitors.
 */
#include "app/saver.h"
#include "platform/winapi.h"
#include "scene/scene.h"

#include <stdint.h>

/* The screen-depth picture a deeper screen is fed from, and its colours. */
static BITMAP *converted;
static int shown[256];

/* Whether the picture goes to the window over several monitors. */
static int spanning;

int open_presentation(RECT *monitors, int n, int *w, int *h)
{
   spanning = span_monitors_open(monitors, n, w, h) == 0;
   if (spanning)
      return 0;
   if (set_screen_resolution() != 0)
      return 1;
   *w = SCREEN_W;
   *h = SCREEN_H;
   return 0;
}

int presentation_spans(void)
{
   return spanning;
}

void show_waiting_message(const RECT *monitors, int n)
{
   static const char text[] = "Generating image, please wait...";

   if (!spanning) {
      /* Drawn on the screen letter by letter, the text would cost the
       * screen one update per letter; put on it whole, it costs one. The
       * screen is black after the mode set, as the text's background. */
      int tw = text_length(font, text), th = text_height(font);
      BITMAP *line = create_bitmap(tw, th);
      if (!line) {
         textprintf_centre_ex(screen, font, buffer->w / 2, buffer->h / 2,
                              makecol(255, 255, 255), -1, text);
         return;
      }
      clear_bitmap(line);
      textout_ex(line, font, text, 0, 0, makecol(255, 255, 255), -1);
      blit(line, screen, 0, 0, buffer->w / 2 - tw / 2, buffer->h / 2, tw, th);
      destroy_bitmap(line);
      return;
   }

   /* index 255 white, the rest black, until the scene's palette comes */
   PALETTE pal;
   for (int i = 0; i < PAL_SIZE; i++)
      pal[i].r = pal[i].g = pal[i].b = (i == 255) ? 63 : 0;
   clear_bitmap(buffer);
   for (int i = 0; i < n; i++)
      textprintf_centre_ex(buffer, font, (monitors[i].left + monitors[i].right) / 2,
                           (monitors[i].top + monitors[i].bottom) / 2, 255, -1, text);
   span_monitors_show(buffer, pal);
}

/* widen:
 *  A 0..63 component on the 0..255 scale, as an 8-bit mode shows it.
 */
static int widen(int c)
{
   return (c << 2) | (c >> 4);
}

/* convert_buffer:
 *  Writes buffer's indices into converted as the colours of p (clamped).
 */
static void convert_buffer(void)
{
   PALETTE pal;
   int depth = bitmap_color_depth(converted);

   clamp_palette(p, pal);
   for (int i = 0; i < 256; i++)
      shown[i] = makecol_depth(depth, widen(pal[i].r), widen(pal[i].g), widen(pal[i].b));

   for (int y = 0; y < buffer->h; y++) {
      const unsigned char *src = buffer->line[y];
      unsigned char *row = converted->line[y];
      switch (depth) {
         case 32:
            for (int x = 0; x < buffer->w; x++)
               ((uint32_t *)row)[x] = (uint32_t)shown[src[x]];
            break;
         case 24:
            for (int x = 0; x < buffer->w; x++) {
               int c = shown[src[x]];
               row[3 * x] = (unsigned char)c;
               row[3 * x + 1] = (unsigned char)(c >> 8);
               row[3 * x + 2] = (unsigned char)(c >> 16);
            }
            break;
         default:
            for (int x = 0; x < buffer->w; x++)
               ((uint16_t *)row)[x] = (uint16_t)shown[src[x]];
            break;
      }
   }
}

void present_buffer(void)
{
   if (spanning) {
      PALETTE pal;
      clamp_palette(p, pal);
      span_monitors_show(buffer, pal);
      return;
   }
   if (bitmap_color_depth(screen) == 8) {
      blit(buffer, screen, 0, 0, 0, 0, buffer->w, buffer->h);
      return;
   }
   if (!converted)
      converted = create_bitmap_ex(bitmap_color_depth(screen), buffer->w, buffer->h);
   if (!converted) {
      blit(buffer, screen, 0, 0, 0, 0, buffer->w, buffer->h);
      return;
   }
   convert_buffer();
   blit(converted, screen, 0, 0, 0, 0, buffer->w, buffer->h);
}

void present_step(void)
{
   if (spanning) {
      PALETTE pal;
      clamp_palette(p, pal);
      span_monitors_cycle(pal);
   }
   else if (bitmap_color_depth(screen) != 8) {
      present_buffer();
   }
}

void release_presentation(void)
{
   if (spanning)
      span_monitors_close();
   spanning = 0;
   if (converted)
      destroy_bitmap(converted);
   converted = NULL;
}
