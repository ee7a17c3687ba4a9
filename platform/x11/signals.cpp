/* Quit signals: the handler only raises a flag and writes a byte to a
 * pipe, so that the program's own loop ends the run.
 */

#include "platform/signals.h"
#include "platform/winapi.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

static const int quit_signals[] = { SIGTERM, SIGINT, SIGHUP, SIGQUIT };
#define QUIT_SIGNAL_COUNT ((int)(sizeof(quit_signals) / sizeof(quit_signals[0])))

static volatile sig_atomic_t quit_flag;
static int wake_pipe[2] = { -1, -1 };
static int inherited_ignored[QUIT_SIGNAL_COUNT];
static int noted;

static void on_quit_signal(int)
{
   int saved = errno;

   quit_flag = 1;
   if (wake_pipe[1] >= 0) {
      char c = 1;
      ssize_t n = write(wake_pipe[1], &c, 1);
      (void)n;   /* a full pipe already wakes the reader */
   }
   errno = saved;
}

/* note_inherited:
 *  Once, before anything else changes them: which signals arrived ignored.
 */
static void note_inherited(void)
{
   struct sigaction old;

   if (noted)
      return;
   noted = 1;
   for (int i = 0; i < QUIT_SIGNAL_COUNT; i++)
      inherited_ignored[i] = sigaction(quit_signals[i], NULL, &old) == 0 &&
                             old.sa_handler == SIG_IGN;
}

static void quit_signal_set(sigset_t *set)
{
   sigemptyset(set);
   for (int i = 0; i < QUIT_SIGNAL_COUNT; i++)
      sigaddset(set, quit_signals[i]);
}


/* open_wake_pipe:
 *  The pipe the handler writes to: both ends non-blocking, closed on exec.
 */
static void open_wake_pipe(void)
{
   if (wake_pipe[0] >= 0 || pipe(wake_pipe) != 0)
      return;
   for (int i = 0; i < 2; i++) {
      fcntl(wake_pipe[i], F_SETFL, fcntl(wake_pipe[i], F_GETFL) | O_NONBLOCK);
      fcntl(wake_pipe[i], F_SETFD, FD_CLOEXEC);
   }
}

/* set_handlers:
 *  Our handler for each quit signal, or SIG_IGN for those inherited ignored.
 */
static void set_handlers(void)
{
   struct sigaction sa;

   note_inherited();
   open_wake_pipe();
   for (int i = 0; i < QUIT_SIGNAL_COUNT; i++) {
      memset(&sa, 0, sizeof(sa));
      sa.sa_handler = inherited_ignored[i] ? SIG_IGN : on_quit_signal;
      sigfillset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;
      sigaction(quit_signals[i], &sa, NULL);
   }
}

void hold_quit_signals(void)
{
   sigset_t set;

   set_handlers();
   quit_signal_set(&set);
   pthread_sigmask(SIG_BLOCK, &set, NULL);
}

void install_quit_signals(void)
{
   sigset_t set;

   set_handlers();
   quit_signal_set(&set);
   pthread_sigmask(SIG_UNBLOCK, &set, NULL);
}

bool quit_requested(void)
{
   return quit_flag != 0;
}

int quit_wake_fd(void)
{
   return wake_pipe[0];
}
