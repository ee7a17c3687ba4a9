/* The program's one connection to the X server, and its error handling.
 * Only platform/ includes this header.
 */
#ifndef LUMIDAISY_X11_DISPLAY_H
#define LUMIDAISY_X11_DISPLAY_H

#include <X11/Xlib.h>

/* x11_display:
 *  The connection, opened on first use from $DISPLAY with the program's
 *  error handlers in place. NULL when no display can be opened or the
 *  connection has been lost.
 */
Display *x11_display(void);

/* x11_handle_broken_connections:
 *  From now on a broken X connection gets one line on stderr, "lumidaisy:
 *  the X display NAME went away", instead of Xlib's default ending: the
 *  program's own connection is then lost (see below), and any other (the
 *  library's) ends the process at once with exit status 1, as does the
 *  SIGPIPE a write into a closed connection raises (any other SIGPIPE keeps
 *  its default action). The connection's opening installs the same
 *  handling, SIGPIPE's aside.
 */
void x11_handle_broken_connections(void);

/* x11_connection_lost:
 *  True once the connection has broken; nothing may use it afterwards.
 */
bool x11_connection_lost(void);

/* x11_trap_errors, x11_untrap_errors:
 *  Bracket requests whose errors the caller wants to see: untrap waits for
 *  the server to answer everything before it and returns the first error
 *  code seen since the trap was set (0 for none). Errors outside a trap are
 *  ignored; none ever ends the process.
 */
void x11_trap_errors(void);
int x11_untrap_errors(void);

#endif
