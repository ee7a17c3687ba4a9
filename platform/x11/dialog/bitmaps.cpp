/* Bitmap resources: the thumbnails compiled into the program. */
#include "platform/x11/dialog/manager.h"

#include <stddef.h>

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name)
{
   if (!IS_INTRESOURCE(name))
      return NULL;
   return x11_find_bitmap_resource((int)(uintptr_t)name);
}
