/* The 8-bit DIB section of our own windows on Windows. */
#include "platform/win32/dib.h"

#include <string.h>

int dib8_make(dib8 *d, int w, int h)
{
   struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
   } info;
   void *bits = NULL;

   // d must already be zeroed or hold a section, since it is freed first; this lets a resize call
   // make again on the same d.
   dib8_free(d);
   memset(&info, 0, sizeof(info));
   info.header.biSize = sizeof(info.header);
   info.header.biWidth = w;
   // A negative height makes the section top-down, so row y of the picture sits at bits + y *
   // pitch.
   info.header.biHeight = -h;
   info.header.biPlanes = 1;
   info.header.biBitCount = 8;
   info.header.biCompression = BI_RGB;
   info.header.biClrUsed = 256;

   d->dc = CreateCompatibleDC(NULL);
   if (!d->dc)
      return -1;
   d->dib = CreateDIBSection(d->dc, (BITMAPINFO *)&info, DIB_RGB_COLORS, &bits, NULL, 0);
   if (!d->dib || !bits) {
      if (d->dib)
         DeleteObject(d->dib);
      DeleteDC(d->dc);
      memset(d, 0, sizeof(*d));
      return -1;
   }
   // The DC's first bitmap is kept so that dib8_free can select it back before the section is
   // deleted.
   d->old = (HBITMAP)SelectObject(d->dc, d->dib);
   d->bits = (unsigned char *)bits;
   d->w = w;
   d->h = h;
   // Each row is padded to a multiple of 4 bytes; for example, w = 638 gives a pitch of 640.
   d->pitch = (w + 3) & ~3;
   return 0;
}

void dib8_picture(dib8 *d, BITMAP *bmp)
{
   if (!d->bits)
      return;
   int w = bmp->w < d->w ? bmp->w : d->w;
   int h = bmp->h < d->h ? bmp->h : d->h;
   // GDI must finish pending drawing on the section before its memory is written directly.
   GdiFlush();
   for (int y = 0; y < h; y++)
      memcpy(d->bits + (size_t)y * d->pitch, bmp->line[y], (size_t)w);
}

void dib8_colours(dib8 *d, const uint32_t *xrgb)
{
   RGBQUAD table[256];

   if (!d->dc)
      return;
   for (int i = 0; i < 256; i++) {
      table[i].rgbRed = (BYTE)(xrgb[i] >> 16);
      table[i].rgbGreen = (BYTE)(xrgb[i] >> 8);
      table[i].rgbBlue = (BYTE)xrgb[i];
      table[i].rgbReserved = 0;
   }
   // The colour table is set through the DC because the section is selected into it.
   SetDIBColorTable(d->dc, 0, 256, table);
}

void dib8_put(const dib8 *d, HDC dc)
{
   if (d->dc && dc)
      BitBlt(dc, 0, 0, d->w, d->h, d->dc, 0, 0, SRCCOPY);
}

void dib8_free(dib8 *d)
{
   if (d->dc) {
      SelectObject(d->dc, d->old);
      DeleteObject(d->dib);
      DeleteDC(d->dc);
   }
   memset(d, 0, sizeof(*d));
}
