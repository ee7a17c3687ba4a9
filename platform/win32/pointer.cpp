/* Whether the library has heard where the pointer is: at once, since the
 * position is counted from the mouse's own motion. */
#include "platform/winapi.h"

bool pointer_place_known(void)
{
   return true;
}
