/* The few X11 calls the dialog's window needs, with plain types so that
 * callers need no X11 header.
 */
#ifndef LUMIDAISY_DIALOG_X11_H
#define LUMIDAISY_DIALOG_X11_H

/* x11_library_window:
 *  The X window the library shows its graphics mode in; 0 when none.
 */
unsigned long x11_library_window(void);

/* x11_set_transient:
 *  Marks the library's window as a transient of owner (an X window id), so
 *  window managers keep it above its owner. Nothing when owner is 0.
 */
void x11_set_transient(unsigned long owner);

/* x11_library_window_gone:
 *  True when the library's window no longer exists (another client
 *  destroyed it).
 */
bool x11_library_window_gone(void);

/* x11_ignore_errors:
 *  From now on X errors are ignored: for shutting the library down after
 *  its window was destroyed by someone else.
 */
void x11_ignore_errors(void);

#endif
