/* lumidaisy-render: builds one scene exactly as the saver does and writes
 * it as an 8-bit BMP with its palette, or (--loop) as an animated GIF of
 * its palette cycle.
 *
 * Both files are replaced whole through the platform's file replacement:
 * each is written to a temporary that has no name (where the file system
 * offers that; else a named one beside it), and both are put in place only
 * when both are complete, so a failure, an ending signal or even a kill
 * leaves nothing partial behind. An ending signal ends the tool by that
 * signal, as callers (a shell's loop, make) expect of an interrupted
 * program. An output that exists and is not a regular file is refused, as
 * is a palette file that is the picture itself.
 */
#include "tools/render_gif.h"
#include "tools/render_options.h"
#include "platform/system.h"
#include "platform/winapi.h"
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

/* The temporaries of this run, open for writing; a nameless one goes with
 * the process, a named one (its name here) a signal handler removes, so
 * the names are only changed with the ending signals blocked. The targets
 * are the files they replace (for a link, the file it names).
 */
static int fd_pic = -1, fd_pal = -1;
static char tmp_pic[PATH_SIZE], target_pic[PATH_SIZE];
static char tmp_pal[PATH_SIZE], target_pal[PATH_SIZE];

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
 *  Unlinks the named temporaries that exist. Safe in a signal handler.
 */
static void remove_temporaries(void)
{
   if (tmp_pic[0]) unlink(tmp_pic);
   if (tmp_pal[0]) unlink(tmp_pal);
}

/* end_on_signal:
 *  Removes the named temporaries (nameless ones go with the process), then
 *  ends the process by the same signal, without a line: the shell that
 *  started it sees the signal and reports it as 128 + its number.
 */
static void end_on_signal(int sig)
{
   remove_temporaries();
   signal(sig, SIG_DFL);
   raise(sig);
}

/* fail:
 *  Removes the named temporaries, prints one line to stderr and exits
 *  with 2.
 */
static void fail(const char *fmt, const char *what)
{
   block_ending_signals(1);
   remove_temporaries();
   tmp_pic[0] = tmp_pal[0] = '\0';
   fprintf(stderr, "lumidaisy-render: ");
   fprintf(stderr, fmt, what);
   fputc('\n', stderr);
   exit(2);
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

/* another_descriptor:
 *  A second descriptor of the temporary fd, for a writer that closes what
 *  it is given; -1 when none can be had.
 */
static int another_descriptor(int fd)
{
   return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

/* write_bmp:
 *  bmp with pal as an 8-bit BMP into the temporary fd. 0 on success, -1
 *  on failure.
 */
static int write_bmp(int tmp_fd, BITMAP *bmp, const RGB *pal)
{
   int fd = another_descriptor(tmp_fd);
   PACKFILE *f = fd >= 0 ? _pack_fdopen(fd, F_WRITE) : NULL;
   int failed = 0;

   if (!f) {
      if (fd >= 0)
         close(fd);
      return -1;
   }
   *allegro_errno = 0;
   if (save_bmp_pf(f, bmp, (RGB *)pal) != 0 || pack_ferror(f) || *allegro_errno)
      failed = -1;
   if (pack_fclose(f) != 0)
      failed = -1;
   return failed;
}

/* write_raw_palette:
 *  The 256 entries of pal as stored: r, g, b, filler, into the temporary
 *  fd. 0 on success, -1 on failure.
 */
static int write_raw_palette(int fd, const RGB *pal)
{
   unsigned char data[PAL_SIZE * 4];
   size_t done = 0;
   int failed = 0;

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
         failed = -1;
         break;
      }
      done += (size_t)n;
   }
   return failed;
}

/* begin_output:
 *  Starts replacing path: its temporary open in *fd, its name (when it has
 *  one) in tmp, the file it replaces in target (both PATH_SIZE bytes).
 *  Exits with 2 when path cannot be replaced, among them an entry that
 *  exists and is not a regular file (a folder, a FIFO, a device), even for
 *  a user who could replace it. A link counts as what it names.
 */
static void begin_output(const char *path, int *fd, char *tmp, char *target)
{
   block_ending_signals(1);
   *fd = file_replace_open(path, tmp, PATH_SIZE, target, PATH_SIZE);
   if (*fd < 0)
      tmp[0] = '\0';
   block_ending_signals(0);
   if (*fd < 0)
      fail("cannot write '%s'", path);
}

/* commit_output:
 *  Puts the temporary *fd in place of target, or exits with 2 (the
 *  temporary gone, target as it was). Call with the ending signals blocked.
 */
static void commit_output(int *fd, char *tmp, const char *target, const char *path)
{
   int failed = file_replace_commit_fd(*fd, tmp, target);

   *fd = -1;
   if (failed)
      fail("cannot write '%s'", path);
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

   if (opt.palette_out && same_file(opt.out, opt.palette_out))
      fail("--palette-out '%s' is the picture's own file", opt.palette_out);
   for (int sig : ending_signals)
      signal(sig, end_on_signal);
   begin_output(opt.out, &fd_pic, tmp_pic, target_pic);
   if (opt.palette_out)
      begin_output(opt.palette_out, &fd_pal, tmp_pal, target_pal);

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

   if (opt.loop) {
      int fd = another_descriptor(fd_pic);
      if (fd < 0 || write_gif_loop(fd, buffer, opt.frames) != 0)
         fail("cannot write '%s'", opt.out);
   }
   else {
      clamp_palette(p, shown);
      if (write_bmp(fd_pic, buffer, shown) != 0)
         fail("cannot write '%s'", opt.out);
   }
   if (opt.palette_out && write_raw_palette(fd_pal, p) != 0)
      fail("cannot write '%s'", opt.palette_out);

   /* both are complete: put them in place together */
   block_ending_signals(1);
   commit_output(&fd_pic, tmp_pic, target_pic, opt.out);
   if (opt.palette_out)
      commit_output(&fd_pal, tmp_pal, target_pal, opt.palette_out);
   block_ending_signals(0);

   destroy_bitmap(buffer);
   buffer = NULL;
   return 0;
}
