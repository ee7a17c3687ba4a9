/* Finding compiled-in resources by id. */
#include "platform/x11/dialog/manager.h"

#include <stddef.h>

const bitmap_resource *x11_find_bitmap_resource(int id)
{
   // Linear search; the first entry with the id wins, and NULL comes back when there is none.
   for (int i = 0; i < bitmap_resource_count; i++)
      if (bitmap_resources[i].id == id)
         return &bitmap_resources[i];
   return NULL;
}

const dlg_template *x11_find_dialog_resource(int id)
{
   // Same search over the dialog templates.
   for (int i = 0; i < dialog_resource_count; i++)
      if (dialog_resources[i].id == id)
         return &dialog_resources[i];
   return NULL;
}
