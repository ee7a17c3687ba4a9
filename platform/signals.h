/* Quit signals: SIGTERM, SIGINT, SIGHUP and SIGQUIT (on Windows the
 * console's Ctrl+C, Ctrl+Break and close events) end every mode cleanly,
 * through the program's own loops.
 */
#ifndef LUMIDAISY_SIGNALS_H
#define LUMIDAISY_SIGNALS_H

/* hold_quit_signals: installs the handlers of install_quit_signals but holds
 * the signals back in the calling thread and the threads it starts until
 * install_quit_signals; call it before starting the graphics library, whose
 * start installs handlers of its own and whose shutdown then puts ours back.
 * The first call of either function notes the signals inherited as ignored. */
void hold_quit_signals(void);

/* install_quit_signals: the quit signals only raise the quit flag and wake
 * quit_wake_fd; one inherited as ignored stays ignored. Lets held signals
 * in. Call again after anything that installs handlers of its own. */
void install_quit_signals(void);

/* quit_requested: true once a quit signal has arrived. */
bool quit_requested(void);

/* quit_wake_fd: a descriptor that turns readable when a quit signal arrives,
 * for loops that sleep in poll; -1 before install_quit_signals. */
int quit_wake_fd(void);

#endif
