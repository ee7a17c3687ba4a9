/* The program's window icon. The library reads allegro_icon (XPM data) when
 * it creates its X11 window, for the dialog and the full-screen mode alike,
 * so it is set before main runs.
 */
#include "platform/winapi.h"

extern "C" void *allegro_icon;

/* use_program_icon:
 *  Points the library's window icon at the program's own picture.
 */
__attribute__((constructor)) static void use_program_icon(void)
{
   allegro_icon = (void *)program_icon_xpm;
}
