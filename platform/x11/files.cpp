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

/* replace_begin:
 *  file_replace_begin, with the temporary holding a copy of the file's
 *  contents when keep is true and empty otherwise.
 */
static int replace_begin(const char *path, char *tmp, size_t tmp_size,
                         char *target, size_t target_size, bool keep)
{
   struct stat st;
   int in = -1, out;
   mode_t mode;

   if (resolve_target(path, target, target_size) != 0)
      return -1;

   if (lstat(target, &st) == 0) {
      /* only a regular file we may write (and read, when its contents
       * are kept); never open a FIFO or a device */
      if (!S_ISREG(st.st_mode) || access(target, keep ? R_OK | W_OK : W_OK) != 0)
         return -1;
      if (keep) {
         in = open(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
         if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (in >= 0)
               close(in);
            return -1;
         }
      }
      mode = st.st_mode & 07777;
   }
   else if (errno == ENOENT) {
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
   }
   else {
      return -1;
   }

   if (snprintf(tmp, tmp_size, "%s.tmpXXXXXX", target) >= (int)tmp_size) {
      if (in >= 0)
         close(in);
      return -1;
   }
   out = mkostemp(tmp, O_CLOEXEC);
   if (out < 0) {
      if (in >= 0)
         close(in);
      return -1;
   }
   int failed = fchmod(out, mode) != 0;
   if (in >= 0) {
      failed = failed || copy_all(in, out) != 0;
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

int file_replace_begin_empty(const char *path, char *tmp, size_t tmp_size,
                             char *target, size_t target_size)
{
   return replace_begin(path, tmp, tmp_size, target, target_size, false);
}

/* sync_folder:
 *  Flushes the folder holding path, so that a rename in it is on the disk.
 */
static void sync_folder(const char *path)
{
   char dir[PATH_MAX];
   const char *slash = strrchr(path, '/');
   int fd;

   if (!slash)
      snprintf(dir, sizeof(dir), ".");
   else if (slash == path)
      snprintf(dir, sizeof(dir), "/");
   else
      snprintf(dir, sizeof(dir), "%.*s", (int)(slash - path), path);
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

/* create_new:
 *  open for file_create_new_pf: a descriptor, FILE_TAKEN or FILE_FAILED.
 */
static int create_new(const char *path)
{
   int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

   if (fd >= 0)
      return fd;
   return (errno == EEXIST) ? FILE_TAKEN : FILE_FAILED;
}

PACKFILE *file_create_new_pf(const char *path, int *status)
{
   int fd = create_new(path);
   PACKFILE *f;

   if (fd < 0) {
      *status = fd;
      return NULL;
   }
   f = _pack_fdopen(fd, F_WRITE);
   if (!f) {
      close(fd);
      unlink(path);
      *status = FILE_FAILED;
   }
   return f;
}

int file_remove(const char *path)
{
   return unlink(path);
}
