/* The named mutex over Linux abstract-namespace unix sockets.
 *
 * Holding the lock means having a listening socket bound to a name in the
 * abstract namespace. Such a name lives only as long as the socket, so the
 * kernel frees it when the holder ends in any way, and nothing appears on a
 * file system. The name carries the user id; any user may bind any abstract
 * name, so a name already bound is checked with SO_PEERCRED: only a holder
 * with our user id counts as ours. A name squatted by another user is
 * skipped for the next of a few numbered slots, and whoever binds a slot
 * makes sure no other slot has a holder of ours.
 */
#include "platform/winapi.h"

#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#define LOCK_SLOTS   16
#define HANDLE_SLOTS 8

enum slot_state { SLOT_FREE, SLOT_OURS, SLOT_FOREIGN };

struct mutex_handle {
   int fd;        /* listening socket, -1 when the handle owns nothing */
   int in_use;
};

static mutex_handle handles[HANDLE_SLOTS];
static DWORD last_error;

/* lock_address:
 *  The abstract address of slot for name; returns its length for bind and
 *  connect, or 0 when the name does not fit.
 */
static socklen_t lock_address(const char *name, int slot, struct sockaddr_un *addr)
{
   int n;

   memset(addr, 0, sizeof(*addr));
   addr->sun_family = AF_UNIX;
   n = snprintf(addr->sun_path + 1, sizeof(addr->sun_path) - 1, "lumidaisy/%u/%d/%s",
                (unsigned)getuid(), slot, name);
   if (n < 0 || (size_t)n >= sizeof(addr->sun_path) - 1)
      return 0;
   return (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + n);
}

static void pause_ms(int ms)
{
   struct timespec ts = { 0, ms * 1000000L };
   nanosleep(&ts, NULL);
}

/* probe_slot:
 *  Who holds slot: nobody, a process of ours, or another user. A name bound
 *  but not yet listening (a holder between bind and listen) is asked again
 *  for a short while before it is taken as foreign; so is a full backlog.
 */
static slot_state probe_slot(const char *name, int slot)
{
   struct sockaddr_un addr;
   socklen_t len = lock_address(name, slot, &addr);

   if (!len)
      return SLOT_FOREIGN;

   for (int attempt = 0; attempt < 50; attempt++) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0)
         return SLOT_FOREIGN;

      if (connect(fd, (struct sockaddr *)&addr, len) == 0) {
         struct ucred cred;
         socklen_t cred_len = sizeof(cred);
         slot_state state = SLOT_FOREIGN;
         if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) == 0 &&
             cred.uid == getuid())
            state = SLOT_OURS;
         close(fd);
         return state;
      }
      int err = errno;
      close(fd);

      /* ECONNREFUSED: bound and not listening, or not bound at all. */
      if (err == ECONNREFUSED) {
         int test = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         int bound;
         if (test < 0)
            return SLOT_FOREIGN;
         bound = (bind(test, (struct sockaddr *)&addr, len) != 0 && errno == EADDRINUSE);
         close(test);
         if (!bound)
            return SLOT_FREE;
      }
      else if (err != EAGAIN) {
         return SLOT_FOREIGN;
      }
      pause_ms(2);
   }
   return SLOT_FOREIGN;
}

/* bind_slot:
 *  Binds and listens on slot. Returns the socket, -1 when the name is
 *  taken (errno EADDRINUSE) or on another failure.
 */
static int bind_slot(const char *name, int slot)
{
   struct sockaddr_un addr;
   socklen_t len = lock_address(name, slot, &addr);
   int fd;

   if (!len) {
      errno = ENAMETOOLONG;
      return -1;
   }
   fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
   if (fd < 0)
      return -1;
   if (bind(fd, (struct sockaddr *)&addr, len) != 0 || listen(fd, SOMAXCONN) != 0) {
      int err = errno;
      close(fd);
      errno = err;
      return -1;
   }
   return fd;
}

static HANDLE new_handle(int fd)
{
   for (int i = 0; i < HANDLE_SLOTS; i++) {
      if (!handles[i].in_use) {
         handles[i].in_use = 1;
         handles[i].fd = fd;
         return &handles[i];
      }
   }
   return NULL;
}

HANDLE CreateMutexA(void *attributes, BOOL initial_owner, LPCSTR name)
{
   (void)attributes;
   (void)initial_owner;
   int retries = 0;
   last_error = 0;

   for (int slot = 0; slot < LOCK_SLOTS; slot++) {
      int fd = bind_slot(name, slot);

      if (fd < 0) {
         if (errno != EADDRINUSE)
            return NULL;
         slot_state state = probe_slot(name, slot);
         if (state == SLOT_OURS) {
            last_error = ERROR_ALREADY_EXISTS;
            return new_handle(-1);
         }
         if (state == SLOT_FREE && retries++ < 10)
            slot--;   /* the holder has just gone: try the same slot again */
         continue;
      }

      /* A holder of ours may sit in another slot when a squatter left
       * meanwhile: then the lock is already held. */
      for (int other = 0; other < LOCK_SLOTS; other++) {
         if (other != slot && probe_slot(name, other) == SLOT_OURS) {
            close(fd);
            last_error = ERROR_ALREADY_EXISTS;
            return new_handle(-1);
         }
      }

      HANDLE h = new_handle(fd);
      if (!h)
         close(fd);
      return h;
   }
   return NULL;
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
   close(h->fd);
   h->fd = -1;
   return TRUE;
}
