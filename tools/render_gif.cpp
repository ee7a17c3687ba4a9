/* The palette cycle of a scene as a looping animated GIF, encoded by giflib. */
#include "tools/render_gif.h"
#include "platform/convert.h"
#include "scene/scene.h"

#include <errno.h>
#include <gif_lib.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* write_all:
 *  giflib's output function: all len bytes of data to the file descriptor
 *  kept as the user data, retrying interrupted writes. len on success, 0
 *  when the file cannot take them.
 */
static int write_all(GifFileType *gif, const GifByteType *data, int len)
{
   int fd = *(const int *)gif->UserData;
   int done = 0;

   while (done < len) {
      ssize_t n = write(fd, data + done, (size_t)(len - done));
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return 0;
      done += (int)n;
   }
   return len;
}

int loop_delay_cs(int k, int frames, int speed_percent)
{
   long long per = 256 / frames;
   long long rate = pace_steps(speed_percent), cs = PACE_PERIOD_MS / 10;
   /* the start of frame k in centiseconds, rounded half up:
    * cs * k * per / rate (at speed 100, 100 * k * per / 23) */
   long long start = (2 * cs * k * per + rate) / (2 * rate);
   long long next = (2 * cs * (k + 1) * per + rate) / (2 * rate);

   return (int)(next - start);
}

/* put_loop_extension:
 *  The application block that makes viewers repeat the frames forever
 *  (a repeat count of 0). GIF_OK or GIF_ERROR.
 */
static int put_loop_extension(GifFileType *gif)
{
   static const GifByteType repeat_forever[3] = { 1, 0, 0 };

   if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
       EGifPutExtensionBlock(gif, 3, repeat_forever) == GIF_ERROR ||
       EGifPutExtensionTrailer(gif) == GIF_ERROR)
      return GIF_ERROR;
   return GIF_OK;
}

/* put_frame:
 *  One whole frame of bmp shown for delay centiseconds, with p (clamped,
 *  widened to 0..255) as its own colour map; row is a scratch line of
 *  bmp->w bytes. GIF_OK or GIF_ERROR.
 */
static int put_frame(GifFileType *gif, BITMAP *bmp, int delay, GifPixelType *row)
{
   GifColorType colors[PAL_SIZE];
   GraphicsControlBlock gcb;
   GifByteType ext[4];
   ColorMapObject *map;
   int failed;

   for (int i = 0; i < PAL_SIZE; i++) {
      colors[i].Red = (GifByteType)palette_component_8(p[i].r);
      colors[i].Green = (GifByteType)palette_component_8(p[i].g);
      colors[i].Blue = (GifByteType)palette_component_8(p[i].b);
   }
   memset(&gcb, 0, sizeof(gcb));
   gcb.DisposalMode = DISPOSE_DO_NOT;
   gcb.DelayTime = delay;
   gcb.TransparentColor = NO_TRANSPARENT_COLOR;
   EGifGCBToExtension(&gcb, ext);
   if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR)
      return GIF_ERROR;

   map = GifMakeMapObject(PAL_SIZE, colors);
   if (!map)
      return GIF_ERROR;
   failed = EGifPutImageDesc(gif, 0, 0, bmp->w, bmp->h, false, map) == GIF_ERROR;
   GifFreeMapObject(map);
   for (int y = 0; y < bmp->h && !failed; y++) {
      memcpy(row, bmp->line[y], (size_t)bmp->w);
      failed = EGifPutLine(gif, row, bmp->w) == GIF_ERROR;
   }
   return failed ? GIF_ERROR : GIF_OK;
}

int write_gif_loop(int fd, BITMAP *bmp, int frames)
{
   int error = 0, failed = 0;
   GifFileType *gif = EGifOpen(&fd, write_all, &error);
   GifPixelType *row = (GifPixelType *)malloc((size_t)bmp->w);

   if (!gif || !row) {
      if (gif)
         EGifCloseFile(gif, &error);
      free(row);
      close(fd);
      return -1;
   }
   EGifSetGifVersion(gif, true);
   if (EGifPutScreenDesc(gif, bmp->w, bmp->h, 8, 0, NULL) == GIF_ERROR ||
       put_loop_extension(gif) == GIF_ERROR)
      failed = -1;
   for (int k = 0; k < frames && !failed; k++) {
      if (put_frame(gif, bmp, loop_delay_cs(k, frames, speed), row) == GIF_ERROR)
         failed = -1;
      for (int s = 0; s < PAL_SIZE / frames; s++)
         ss_rotate();
   }
   if (EGifCloseFile(gif, &error) == GIF_ERROR)
      failed = -1;
   free(row);
   if (close(fd) != 0)
      failed = -1;
   return failed;
}
