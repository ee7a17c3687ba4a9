/* lumidaisy-render: builds one scene exactly as the saver does and writes
 * it as an 8-bit BMP with its palette.
 *
 * Both files are written to temporaries in their destination folders,
 * flushed, and renamed into place only when both are complete, so a
 * failure or an ending signal leaves nothing partial behind. An output
 * that exists and is not a regular file is refused, as is a palette file
 * that is the picture itself.
 */
#include "tools/render_options.h"
#include "scene/scene.h"
#include "settings/config.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define PATH_SIZE 4096

/* The temporaries of this run; a signal handler removes them, so they are
 * only changed with the ending signals blocked.
 */
static char tmp_bmp[PATH_SIZE];
static char tmp_pal[PATH_SIZE];

static const int ending_signals[] = { SIGTERM, SIGINT, SIGHUP, SIGQUIT };

/* block_ending_signals:
 *  Blocks (block non-zero) or unblocks the signals that end the tool.
 */
static void block_ending_signals(int block)
{
   sigset_t set;

   sigemptyset(&set);
   for (int sig : ending_signals)
      sigaddset(&set, sig);
   sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, NULL);
}

/* remove_temporaries:
 *  Unlinks the temporaries that exist. Safe in a signal handler.
 */
static void remove_temporaries(void)
{
   if (tmp_bmp[0]) unlink(tmp_bmp);
   if (tmp_pal[0]) unlink(tmp_pal);
}

/* end_on_signal:
 *  Removes the temporaries, then ends the process by the same signal.
 */
static void end_on_signal(int sig)
{
   remove_temporaries();
   signal(sig, SIG_DFL);
   raise(sig);
}

/* fail:
 *  Removes the temporaries, prints one line to stderr and exits with 2.
 */
static void fail(const char *fmt, const char *what)
{
   block_ending_signals(1);
   remove_temporaries();
   tmp_bmp[0] = tmp_pal[0] = '\0';
   fprintf(stderr, "lumidaisy-render: ");
   fprintf(stderr, fmt, what);
   fputc('\n', stderr);
   exit(2);
}

/* output_mode:
 *  The permission bits a new output gets: those of the file it replaces,
 *  or 0666 less the umask when there is none.
 */
static mode_t output_mode(const char *path)
{
   struct stat st;

   if (stat(path, &st) == 0)
      return st.st_mode & 07777;
   mode_t mask = umask(0);
   umask(mask);
   return 0666 & ~mask;
}

/* make_temp:
 *  Creates an empty temporary file next to path with the mode the output
 *  will have, and puts its name in tmp. Returns its descriptor, or -1 when
 *  the folder cannot take it.
 */
static int make_temp(const char *path, char *tmp, int size)
{
   char name[PATH_SIZE];

   if (snprintf(name, sizeof(name), "%s.tmpXXXXXX", path) >= (int)sizeof(name) ||
       (int)sizeof(name) > size)
      return -1;
   block_ending_signals(1);
   int fd = mkostemp(name, O_CLOEXEC);
   if (fd >= 0)
      memcpy(tmp, name, sizeof(name));
   block_ending_signals(0);
   if (fd >= 0)
      fchmod(fd, output_mode(path));
   return fd;
}

/* check_output:
 *  Refuses (exit 2) an output that exists and is not a regular file, such
 *  as a folder, a FIFO or a device, even to a user who could replace it.
 *  A link counts as what it names.
 */
static void check_output(const char *path)
{
   struct stat st;

   if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
      fail("'%s' exists and is not a regular file", path);
}

/* resolved_path:
 *  path with its folder made absolute and free of links, into out.
 *  0 when the folder cannot be resolved.
 */
static int resolved_path(const char *path, char *out, int size)
{
   char dir[PATH_SIZE], real[PATH_MAX];
   const char *slash = strrchr(path, '/');
   const char *base = slash ? slash + 1 : path;

   if (!slash)
      snprintf(dir, sizeof(dir), ".");
   else if (slash == path)
      snprintf(dir, sizeof(dir), "/");
   else
      snprintf(dir, sizeof(dir), "%.*s", (int)(slash - path), path);
   if (!realpath(dir, real))
      return 0;
   return snprintf(out, size, "%s/%s", real, base) < size;
}

/* same_file:
 *  Non-zero when a and b name the same file: the same device and inode
 *  when both exist, else the same resolved path.
 */
static int same_file(const char *a, const char *b)
{
   struct stat sa, sb;
   char ra[PATH_SIZE + PATH_MAX], rb[PATH_SIZE + PATH_MAX];

   if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
      return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
   if (!resolved_path(a, ra, sizeof(ra)) || !resolved_path(b, rb, sizeof(rb)))
      return strcmp(a, b) == 0;
   return strcmp(ra, rb) == 0;
}

/* write_bmp:
 *  bmp with pal as an 8-bit BMP into the open file fd, flushed to the
 *  disk; closes fd. 0 on failure.
 */
static int write_bmp(int fd, BITMAP *bmp, const RGB *pal)
{
   int keep = dup(fd);
   PACKFILE *f = _pack_fdopen(fd, F_WRITE);
   int ok = (f != NULL && keep >= 0);

   if (!f)
      close(fd);
   else {
      *allegro_errno = 0;
      if (save_bmp_pf(f, bmp, (RGB *)pal) != 0 || pack_ferror(f) || *allegro_errno)
         ok = 0;
      if (pack_fclose(f) != 0)
         ok = 0;
   }
   if (keep >= 0) {
      if (fsync(keep) != 0)
         ok = 0;
      close(keep);
   }
   return ok;
}

/* write_raw_palette:
 *  The 256 entries of pal as stored: r, g, b, filler, into the open file
 *  fd, flushed to the disk; closes fd. 0 on failure.
 */
static int write_raw_palette(int fd, const RGB *pal)
{
   unsigned char data[PAL_SIZE * 4];
   size_t done = 0;
   int ok = 1;

   for (int i = 0; i < PAL_SIZE; i++) {
      data[4 * i] = pal[i].r;
      data[4 * i + 1] = pal[i].g;
      data[4 * i + 2] = pal[i].b;
      data[4 * i + 3] = pal[i].filler;
   }
   while (done < sizeof(data)) {
      ssize_t n = write(fd, data + done, sizeof(data) - done);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0) {
         ok = 0;
         break;
      }
      done += (size_t)n;
   }
   if (fsync(fd) != 0)
      ok = 0;
   if (close(fd) != 0)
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

   check_output(opt.out);
   if (opt.palette_out) {
      check_output(opt.palette_out);
      if (same_file(opt.out, opt.palette_out))
         fail("--palette-out '%s' is the picture's own file", opt.palette_out);
   }
   for (int sig : ending_signals)
      signal(sig, end_on_signal);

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

   int bmp_fd = make_temp(opt.out, tmp_bmp, sizeof(tmp_bmp));
   if (bmp_fd < 0)
      fail("cannot write '%s'", opt.out);
   int pal_fd = -1;
   if (opt.palette_out) {
      pal_fd = make_temp(opt.palette_out, tmp_pal, sizeof(tmp_pal));
      if (pal_fd < 0)
         fail("cannot write '%s'", opt.palette_out);
   }

   clamp_palette(p, shown);
   if (!write_bmp(bmp_fd, buffer, shown))
      fail("cannot write '%s'", opt.out);
   if (opt.palette_out && !write_raw_palette(pal_fd, p))
      fail("cannot write '%s'", opt.palette_out);

   /* both are complete: put them in place together */
   block_ending_signals(1);
   if (rename(tmp_bmp, opt.out) != 0)
      fail("cannot write '%s'", opt.out);
   tmp_bmp[0] = '\0';
   if (opt.palette_out) {
      if (rename(tmp_pal, opt.palette_out) != 0)
         fail("cannot write '%s'", opt.palette_out);
      tmp_pal[0] = '\0';
   }
   block_ending_signals(0);

   destroy_bitmap(buffer);
   buffer = NULL;
   return 0;
}
