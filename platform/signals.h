/* Ending the program on a signal, from its own loop. */
#ifndef LUMIDAISY_SIGNALS_H
#define LUMIDAISY_SIGNALS_H

/* hold_quit_signals:
 *  Installs the handlers of install_quit_signals but blocks the signals in
 *  the calling thread (and every thread it starts) until
 *  install_quit_signals: call it before starting the graphics library, so
 *  its threads never take them and its shutdown puts our handlers back.
 *  The first call of either function notes which signals the program
 *  inherited as ignored.
 */
void hold_quit_signals(void);

/* install_quit_signals:
 *  Handles SIGTERM, SIGINT, SIGHUP and SIGQUIT by raising the quit flag and
 *  waking quit_wake_fd; a signal that was ignored when the program started
 *  stays ignored. Unblocks them. Call again after anything that installs
 *  handlers of its own (the graphics library's start does).
 */
void install_quit_signals(void);

/* quit_requested:
 *  Non-zero once one of the handled signals has arrived.
 */
int quit_requested(void);

/* quit_wake_fd:
 *  A descriptor that becomes readable when a handled signal arrives, for
 *  loops that sleep in poll; -1 before install_quit_signals.
 */
int quit_wake_fd(void);

#endif
