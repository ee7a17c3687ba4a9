/* The named mutex over flock on a lock file.
 *
 * The lock file lives in a folder only the user can write: the session's
 * runtime folder ($XDG_RUNTIME_DIR) when it is ours and private (0700),
 * otherwise the user's application-data folder, otherwise the user's home
 * folder, when it is ours and writable by nobody else. No other user can
 * create, replace, open or lock the file there, so nobody else can hold or
 * block our lock. The file is
 * opened without following links and closed on exec; the kernel drops the
 * flock when the holder ends in any way. The holder removes the file when
 * it lets go; a taker checks after locking that the file it locked is still
 * the one under the name, so removal never lets two holders in.
 */
#include "platform/system.h"
#include "platform/winapi.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#define HANDLE_SLOTS 32
#define LOCK_PATH_SIZE 1024

struct mutex_handle {
   int fd;        /* the locked file, -1 when the handle owns nothing */
   int in_use;
   char path[LOCK_PATH_SIZE];
};

static mutex_handle handles[HANDLE_SLOTS];
static DWORD last_error;

/* own_private_group:
 *  Non-zero when gid is the user's own private group: the user's primary
 *  group, named as the user, with no other members.
 */
static int own_private_group(gid_t gid)
{
   struct passwd *pw = getpwuid(geteuid());
   if (!pw || pw->pw_gid != gid)
      return 0;
   char name[256];
   snprintf(name, sizeof(name), "%s", pw->pw_name);
   struct group *gr = getgrgid(gid);
   return gr && strcmp(gr->gr_name, name) == 0 && (!gr->gr_mem || !gr->gr_mem[0]);
}

/* private_folder:
 *  Non-zero when dir is a folder of ours that no other user can write (its
 *  group may write when that is the user's own private group); with
 *  strict, one that nobody else can even enter (0700).
 */
static int private_folder(const char *dir, int strict)
{
   struct stat st;

   if (!dir || dir[0] != '/' || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
      return 0;
   if (st.st_uid != geteuid())
      return 0;
   if (strict)
      return (st.st_mode & 077) == 0;
   if (st.st_mode & S_IWOTH)
      return 0;
   return !(st.st_mode & S_IWGRP) || own_private_group(st.st_gid);
}

/* lock_path:
 *  The lock file for name, in the first private folder of: the runtime
 *  folder, the application-data folder, the home folder the password
 *  database names (see the top of this file). 0 when there is none or the
 *  name does not fit.
 */
static int lock_path(const char *name, char *path, size_t size)
{
   const char *dir = getenv("XDG_RUNTIME_DIR");
   char home[LOCK_PATH_SIZE];
   char safe[256];
   size_t i;

   if (!private_folder(dir, 1)) {
      dir = app_data_folder();
      if (!private_folder(dir, 0)) {
         struct passwd *pw = getpwuid(geteuid());
         if (!pw || !pw->pw_dir)
            return 0;
         snprintf(home, sizeof(home), "%s", pw->pw_dir);
         dir = home;
         if (!private_folder(dir, 0))
            return 0;
      }
   }
   for (i = 0; name[i] && i < sizeof(safe) - 1; i++)
      safe[i] = (name[i] == '/') ? '_' : name[i];
   safe[i] = '\0';
   int n = snprintf(path, size, "%s/.%s.lock", dir, safe);
   return n > 0 && (size_t)n < size;
}

static HANDLE new_handle(int fd, const char *path)
{
   for (int i = 0; i < HANDLE_SLOTS; i++) {
      if (!handles[i].in_use) {
         handles[i].in_use = 1;
         handles[i].fd = fd;
         snprintf(handles[i].path, sizeof(handles[i].path), "%s", path);
         return &handles[i];
      }
   }
   return NULL;
}

/* take_lock:
 *  Opens and locks path. Returns the locked descriptor, -1 when another
 *  process holds the lock (errno EWOULDBLOCK), -2 on any other failure.
 */
static int take_lock(const char *path)
{
   for (int attempt = 0; attempt < 100; attempt++) {
      struct stat held, named;
      int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);

      if (fd < 0)
         return -2;
      if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid()) {
         close(fd);
         return -2;
      }
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
         int err = errno;
         close(fd);
         errno = err;
         return (err == EWOULDBLOCK) ? -1 : -2;
      }
      /* the holder before us may have removed the file meanwhile */
      if (lstat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
         return fd;
      close(fd);
   }
   return -2;
}

HANDLE CreateMutexA(void *attributes, BOOL initial_owner, LPCSTR name)
{
   char path[LOCK_PATH_SIZE];

   (void)attributes;
   (void)initial_owner;
   last_error = 0;

   if (!name || !lock_path(name, path, sizeof(path)))
      return NULL;

   int fd = take_lock(path);
   if (fd == -1) {
      last_error = ERROR_ALREADY_EXISTS;
      return new_handle(-1, path);
   }
   if (fd < 0)
      return NULL;

   HANDLE h = new_handle(fd, path);
   if (!h) {
      unlink(path);
      close(fd);
   }
   return h;
}

DWORD GetLastError(void)
{
   return last_error;
}

BOOL ReleaseMutex(HANDLE mutex)
{
   mutex_handle *h = (mutex_handle *)mutex;

   if (!h || h->fd < 0)
      return FALSE;
   unlink(h->path);    /* still locked: a taker that opened it finds it gone */
   close(h->fd);
   h->fd = -1;
   h->in_use = 0;
   return TRUE;
}
