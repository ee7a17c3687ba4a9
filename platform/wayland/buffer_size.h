/* The size of a compositor's shared-memory buffer, checked: pure
 * arithmetic, tested without a display server. Only platform/ and the
 * tests include this header.
 */
#ifndef LUMIDAISY_WL_BUFFER_SIZE_H
#define LUMIDAISY_WL_BUFFER_SIZE_H

#include <stdint.h>

/* wayland_buffer_size:
 *  The row length and total size, in bytes, of a w x h XRGB8888 buffer
 *  (4 bytes a pixel), as the 32-bit sizes a shared-memory pool and its
 *  buffer are made with. 0 with *stride and *size set; -1 (nothing set)
 *  when w or h is not positive or either size passes INT32_MAX.
 */
int wayland_buffer_size(int w, int h, int32_t *stride, int32_t *size);

#endif
