/* Stopping a scene while it is being built.
 *
 * Building a scene can take long (a dense moire, a huge picture). The
 * running mode registers a check that says whether the user, a signal or
 * the host asked the program to end; the slow builders ask it between
 * shapes and rows, and stop early once it has said yes. A finished scene
 * is exactly the same whether a check is registered or not.
 */
#ifndef LUMIDAISY_CANCEL_H
#define LUMIDAISY_CANCEL_H

typedef int (*ss_cancel_fn)(void);

/* ss_set_cancel:
 *  Registers check (NULL: never cancel) and clears an earlier cancel.
 *  check returns non-zero to stop; it runs on the thread building the scene.
 */
void ss_set_cancel(ss_cancel_fn check);

/* ss_cancelled:
 *  -1 once the registered check has said yes (it is not asked again until
 *  the next ss_set_cancel), otherwise 0. Cheap enough to call per shape.
 */
int ss_cancelled(void);

#endif
