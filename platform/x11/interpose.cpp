/* Library calls the program adjusts on their way to the system. The
 * graphics library and Xlib call these through the dynamic linker, which
 * finds the program's own definitions first; each does its adjustment and
 * calls the system's one. Linked into the program itself.
 *
 * - shmget: private shared memory (the picture sent to the X server) is
 *   made readable and writable by its owner only, never by everyone.
 * - XShmAttach: once the server has attached a segment, it is marked for
 *   removal, so the kernel frees it when both sides let go, however the
 *   program ends.
 * - execlp: a program started for a message box ends when we do.
 * - waitpid: waiting for that program gives way to a quit signal, which
 *   ends the program and so the message box; the signal handlers restart
 *   interrupted calls, so the wait would otherwise go on.
 */
#include "platform/signals.h"
#include "platform/winapi.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#define EXEC_MAX_ARGS 64

extern "C" int shmget(key_t key, size_t size, int flags)
{
   typedef int (*shmget_fn)(key_t, size_t, int);
   static shmget_fn real = (shmget_fn)dlsym(RTLD_NEXT, "shmget");

   if (!real)
      return -1;
   if (key == IPC_PRIVATE)
      flags = (flags & ~0777) | 0600;
   return real(key, size, flags);
}

extern "C" Bool XShmAttach(Display *display, XShmSegmentInfo *info)
{
   typedef Bool (*attach_fn)(Display *, XShmSegmentInfo *);
   static attach_fn real = (attach_fn)dlsym(RTLD_NEXT, "XShmAttach");

   if (!real)
      return False;
   Bool sent = real(display, info);
   if (sent && info) {
      XSync(display, False);   /* the server has attached, or refused */
      shmctl(info->shmid, IPC_RMID, NULL);
   }
   return sent;
}

extern "C" int execlp(const char *file, const char *arg, ...)
{
   char *argv[EXEC_MAX_ARGS + 1];
   va_list ap;
   int n = 0;

   argv[n++] = (char *)arg;
   va_start(ap, arg);
   while (argv[n - 1] && n < EXEC_MAX_ARGS)
      argv[n++] = va_arg(ap, char *);
   va_end(ap);
   argv[n] = NULL;

   /* the started program gets SIGTERM when the thread that started it ends */
   prctl(PR_SET_PDEATHSIG, SIGTERM);
   return execvp(file, argv);
}

extern "C" pid_t waitpid(pid_t pid, int *status, int options)
{
   typedef pid_t (*waitpid_fn)(pid_t, int *, int);
   static waitpid_fn real = (waitpid_fn)dlsym(RTLD_NEXT, "waitpid");

   if (!real)
      return -1;
   if (pid <= 0 || (options & WNOHANG))
      return real(pid, status, options);
   for (;;) {
      pid_t done = real(pid, status, options | WNOHANG);
      if (done != 0)
         return done;
      if (quit_requested()) {
         kill(pid, SIGTERM);
         return real(pid, status, options);
      }
      struct pollfd wake = { quit_wake_fd(), POLLIN, 0 };
      poll(&wake, wake.fd >= 0 ? 1 : 0, 50);
   }
}
