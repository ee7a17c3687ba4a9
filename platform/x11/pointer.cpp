/* Whether the library has heard where the pointer is (pointer_place_known
 * in platform/winapi.h, whose BOOL the library's X headers also define:
 * hence the declaration of its own here).
 */
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

bool pointer_place_known(void);

bool pointer_place_known(void)
{
   /* The library's input thread handles the pointer's arrival (the flag
    * and the position together) holding this lock, so under it the two
    * agree. */
   XLOCK();
   bool known = _mouse_on != 0;
   XUNLOCK();
   return known;
}
