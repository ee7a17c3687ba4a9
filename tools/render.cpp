/* lumidaisy-render: builds one scene exactly as the saver does and writes
 * it as an 8-bit BMP with its palette.
 *
 * Files are written to temporaries in the destination folder and renamed
 * into place only when everything was written, so a failure leaves
 * nothing partial behind.
 */
#include "tools/render_options.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <allegro.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define PATH_SIZE 4096

static char tmp_bmp[PATH_SIZE];
static char tmp_pal[PATH_SIZE];

/* fail:
 *  Removes the temporaries, prints one line to stderr and exits with 2.
 */
static void fail(const char *fmt, const char *what)
{
   if (tmp_bmp[0]) unlink(tmp_bmp);
   if (tmp_pal[0]) unlink(tmp_pal);
   fprintf(stderr, "lumidaisy-render: ");
   fprintf(stderr, fmt, what);
   fputc('\n', stderr);
   exit(2);
}

/* make_temp:
 *  Creates an empty temporary file next to path, readable as a normal new
 *  file would be (0666 less the umask), and puts its name in tmp.
 *  Returns 0 when the folder cannot take it.
 */
static int make_temp(const char *path, char *tmp, int size)
{
   if (snprintf(tmp, size, "%s.tmpXXXXXX", path) >= size) {
      tmp[0] = '\0';
      return 0;
   }
   int fd = mkstemp(tmp);
   if (fd < 0) {
      tmp[0] = '\0';
      return 0;
   }
   mode_t mask = umask(0);
   umask(mask);
   fchmod(fd, 0666 & ~mask);
   close(fd);
   return -1;
}

/* write_raw_palette:
 *  The 256 entries of pal as stored: r, g, b, filler. 0 on failure.
 */
static int write_raw_palette(const char *path, const RGB *pal)
{
   FILE *f = fopen(path, "wb");
   if (!f)
      return 0;
   int ok = 1;
   for (int i = 0; i < PAL_SIZE; i++) {
      unsigned char e[4] = { pal[i].r, pal[i].g, pal[i].b, pal[i].filler };
      if (fwrite(e, 1, 4, f) != 4)
         ok = 0;
   }
   if (fclose(f) != 0)
      ok = 0;
   return ok;
}

int main(int argc, char **argv)
{
   render_options opt;
   char err[1024];
   PALETTE shown;

   switch (parse_render_options(argc, argv, &opt, err, sizeof(err))) {
      case RENDER_PARSE_HELP:
         print_render_usage(stdout);
         return 0;
      case RENDER_PARSE_ERROR:
         fail("%s", err);
   }

   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      fail("cannot initialise the graphics library%s", "");
   set_color_depth(8);

   buffer = create_bitmap(opt.w, opt.h);
   if (!buffer)
      fail("cannot make a picture of that size (%s)", "out of memory");
   clear_to_color(buffer, opt.fill);

   read_config();
   apply_render_options(&opt);
   if (opt.seeded)
      srand(opt.seed);

   ss_init();
   /* 256 steps give back the same palette, so only the rest counts */
   for (long i = 0; i < opt.steps % PAL_SIZE; i++)
      ss_rotate();

   if (!make_temp(opt.out, tmp_bmp, sizeof(tmp_bmp)))
      fail("cannot write '%s'", opt.out);
   if (opt.palette_out && !make_temp(opt.palette_out, tmp_pal, sizeof(tmp_pal)))
      fail("cannot write '%s'", opt.palette_out);

   clamp_palette(p, shown);
   if (save_bmp(tmp_bmp, buffer, shown) != 0)
      fail("cannot write '%s'", opt.out);
   if (opt.palette_out && !write_raw_palette(tmp_pal, p))
      fail("cannot write '%s'", opt.palette_out);

   if (opt.palette_out) {
      if (rename(tmp_pal, opt.palette_out) != 0)
         fail("cannot write '%s'", opt.palette_out);
      tmp_pal[0] = '\0';
   }
   if (rename(tmp_bmp, opt.out) != 0)
      fail("cannot write '%s'", opt.out);
   tmp_bmp[0] = '\0';

   destroy_bitmap(buffer);
   buffer = NULL;
   return 0;
}
