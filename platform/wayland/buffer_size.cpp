/* The checked size of a shared-memory buffer. */
#include "platform/wayland/buffer_size.h"

int wayland_buffer_size(int w, int h, int32_t *stride, int32_t *size)
{
   if (w <= 0 || h <= 0)
      return -1;
   int64_t row = (int64_t)w * 4;   /* w < 2^31: no overflow in 64 bits */
   if (row > INT32_MAX)
      return -1;
   if ((int64_t)h > INT32_MAX / row)
      return -1;
   *stride = (int32_t)row;
   *size = (int32_t)(row * h);
   return 0;
}
