/* Replacing a file whole and making new files, over POSIX calls. */
#include "platform/system.h"
#include "platform/winapi.h"

#include <allegro/internal/aintern.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* copy_all:
 *  Copies everything from in to out. 0 on success.
 */
static int copy_all(int in, int out)
{
   char buf[8192];

   for (;;) {
      ssize_t n = read(in, buf, sizeof(buf));
      if (n < 0 && errno == EINTR)
         continue;
      if (n < 0)
         return -1;
      if (n == 0)
         return 0;
      for (ssize_t done = 0; done < n;) {
         ssize_t w = write(out, buf + done, (size_t)(n - done));
         if (w < 0 && errno == EINTR)
            continue;
         if (w <= 0)
            return -1;
         done += w;
      }
   }
}

/* resolve_target:
 *  The file that writing to path reaches: path itself, or the file its
 *  links end at. -1 for a link that ends nowhere or names that do not fit.
 */
static int resolve_target(const char *path, char *target, size_t size)
{
   struct stat st;
   char real[PATH_MAX];

   if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
      if (snprintf(target, size, "%s", path) >= (int)size)
         return -1;
      return 0;
   }
   if (!realpath(path, real))
      return -1;
   if (snprintf(target, size, "%s", real) >= (int)size)
      return -1;
   return 0;
}

/* replace_target:
 *  The checks before path is replaced: target gets the file that writing
 *  to path reaches, *mode the permissions its replacement takes (its own,
 *  or those of a new file under the umask); with keep, *in is that file
 *  opened for reading (-1 when it does not exist). 0 on success.
 */
static int replace_target(const char *path, char *target, size_t target_size, bool keep,
                          int *in, mode_t *mode)
{
   struct stat st;

   *in = -1;
   if (resolve_target(path, target, target_size) != 0)
      return -1;

   if (lstat(target, &st) == 0) {
      /* only a regular file we may write (and read, when its contents
       * are kept); never open a FIFO or a device */
      if (!S_ISREG(st.st_mode) || access(target, keep ? R_OK | W_OK : W_OK) != 0)
         return -1;
      if (keep) {
         *in = open(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
         if (*in < 0 || fstat(*in, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (*in >= 0)
               close(*in);
            *in = -1;
            return -1;
         }
      }
      *mode = st.st_mode & 07777;
      return 0;
   }
   if (errno != ENOENT)
      return -1;
   mode_t mask = umask(0);
   umask(mask);
   *mode = 0666 & ~mask;
   return 0;
}

/* open_named_temporary:
 *  A new empty file "<target>.tmpXXXXXX" beside target with mode, its name
 *  in tmp; its descriptor, or -1 (nothing made).
 */
static int open_named_temporary(const char *target, mode_t mode, char *tmp, size_t tmp_size)
{
   int out;

   if (snprintf(tmp, tmp_size, "%s.tmpXXXXXX", target) >= (int)tmp_size)
      return -1;
   out = mkostemp(tmp, O_CLOEXEC);
   if (out < 0)
      return -1;
   if (fchmod(out, mode) != 0) {
      close(out);
      unlink(tmp);
      return -1;
   }
   return out;
}

/* replace_begin:
 *  file_replace_begin, with the temporary holding a copy of the file's
 *  contents when keep is true and empty otherwise.
 */
static int replace_begin(const char *path, char *tmp, size_t tmp_size,
                         char *target, size_t target_size, bool keep)
{
   int in, out;
   mode_t mode;

   if (replace_target(path, target, target_size, keep, &in, &mode) != 0)
      return -1;
   out = open_named_temporary(target, mode, tmp, tmp_size);
   if (out < 0) {
      if (in >= 0)
         close(in);
      return -1;
   }
   int failed = 0;
   if (in >= 0) {
      failed = copy_all(in, out) != 0;
      close(in);
   }
   if (close(out) != 0 || failed) {
      unlink(tmp);
      return -1;
   }
   return 0;
}

int file_replace_begin(const char *path, char *tmp, size_t tmp_size,
                       char *target, size_t target_size)
{
   return replace_begin(path, tmp, tmp_size, target, target_size, true);
}

/* folder_of:
 *  The folder holding path, into dir (PATH_MAX bytes).
 */
static void folder_of(const char *path, char *dir)
{
   const char *slash = strrchr(path, '/');

   if (!slash)
      snprintf(dir, PATH_MAX, ".");
   else if (slash == path)
      snprintf(dir, PATH_MAX, "/");
   else
      snprintf(dir, PATH_MAX, "%.*s", (int)(slash - path), path);
}

/* sync_folder:
 *  Flushes the folder holding path, so that a rename in it is on the disk.
 */
static void sync_folder(const char *path)
{
   char dir[PATH_MAX];
   int fd;

   folder_of(path, dir);
   fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (fd >= 0) {
      fsync(fd);
      close(fd);
   }
}

int file_replace_commit(const char *tmp, const char *target)
{
   int fd = open(tmp, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
   int failed = (fd < 0);

   if (fd >= 0) {
      failed = fsync(fd) != 0;
      failed = (close(fd) != 0) || failed;
   }
   if (failed || rename(tmp, target) != 0) {
      unlink(tmp);
      return -1;
   }
   sync_folder(target);
   return 0;
}

void file_replace_abandon(const char *tmp)
{
   unlink(tmp);
}

/* fd_path:
 *  The name under /proc by which the open file fd can be linked, into
 *  path (64 bytes).
 */
static void fd_path(int fd, char *path)
{
   snprintf(path, 64, "/proc/self/fd/%d", fd);
}

/* open_nameless_temporary:
 *  A new empty file in target's folder that has no name (O_TMPFILE), with
 *  mode; its descriptor, or -1 when the file system (or /proc, through
 *  which it is named later) does not offer that.
 */
static int open_nameless_temporary(const char *target, mode_t mode)
{
#ifdef O_TMPFILE
   char dir[PATH_MAX], proc[64];
   int fd;

   folder_of(target, dir);
   fd = open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
   if (fd < 0)
      return -1;
   fd_path(fd, proc);
   if (fchmod(fd, mode) != 0 || access(proc, F_OK) != 0) {
      close(fd);
      return -1;
   }
   return fd;
#else
   (void)target;
   (void)mode;
   return -1;
#endif
}

int file_replace_open(const char *path, char *tmp, size_t tmp_size,
                      char *target, size_t target_size)
{
   int in, fd;
   mode_t mode;

   if (tmp_size < 1 || replace_target(path, target, target_size, false, &in, &mode) != 0)
      return -1;
   tmp[0] = '\0';
   fd = open_nameless_temporary(target, mode);
   if (fd >= 0)
      return fd;
   fd = open_named_temporary(target, mode, tmp, tmp_size);
   if (fd < 0)
      tmp[0] = '\0';
   return fd;
}

/* link_beside:
 *  Gives the nameless file fd a name beside target, "<target>.tmp<pid>.<n>"
 *  with the first n not taken, into name (PATH_MAX bytes). 0 on success.
 */
static int link_beside(int fd, const char *target, char *name)
{
   char proc[64];

   fd_path(fd, proc);
   for (int n = 0; n < 1000; n++) {
      if (snprintf(name, PATH_MAX, "%s.tmp%d.%d", target, (int)getpid(), n) >= PATH_MAX)
         return -1;
      if (linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
         return 0;
      if (errno != EEXIST)
         return -1;
   }
   return -1;
}

int file_replace_commit_fd(int fd, char *tmp, const char *target)
{
   char name[PATH_MAX];
   int failed = fsync(fd) != 0;

   if (tmp[0]) {
      failed = (close(fd) != 0) || failed;
      if (failed || rename(tmp, target) != 0) {
         unlink(tmp);
         tmp[0] = '\0';
         return -1;
      }
      tmp[0] = '\0';
      sync_folder(target);
      return 0;
   }

   /* nameless: a name beside target, only for the moment of the rename */
   if (failed || link_beside(fd, target, name) != 0) {
      close(fd);
      return -1;
   }
   if (close(fd) != 0 || rename(name, target) != 0) {
      unlink(name);
      return -1;
   }
   sync_folder(target);
   return 0;
}

int file_create_new_pf(const char *path, PACKFILE **file)
{
   int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

   if (fd < 0)
      return (errno == EEXIST) ? FILE_TAKEN : -1;
   *file = _pack_fdopen(fd, F_WRITE);
   if (!*file) {
      close(fd);
      unlink(path);
      return -1;
   }
   return 0;
}

int file_remove(const char *path)
{
   return unlink(path);
}
