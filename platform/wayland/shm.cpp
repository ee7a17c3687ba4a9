/* Shared-memory buffers: three per output, in one pool. */
#include "platform/wayland/wl.h"

#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static void on_release(void *data, struct wl_buffer *)
{
   ((struct _ld_wl_buffer *)data)->busy = 0;
}

static const struct wl_buffer_listener buffer_listener = { on_release };

/* shm_file:
 *  An anonymous file of size bytes, or -1.
 */
static int shm_file(size_t size)
{
   int fd = memfd_create("lumidaisy", MFD_CLOEXEC);

   if (fd < 0)
      return -1;
   while (ftruncate(fd, (off_t)size) != 0) {
      if (errno != EINTR) {
         close(fd);
         return -1;
      }
   }
   return fd;
}

int _ld_wl_buffers_make(struct _ld_wl_buffer_set *set, int w, int h)
{
   memset(set, 0, sizeof(*set));
   if (w <= 0 || h <= 0 || w > 32768 || h > 32768)
      return -1;

   size_t stride = (size_t)w * 4;
   size_t one = stride * (size_t)h;
   size_t size = one * _LD_WL_BUFFERS;
   int fd = shm_file(size);
   if (fd < 0)
      return -1;
   void *map = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
   if (map == MAP_FAILED) {
      close(fd);
      return -1;
   }
   struct wl_shm_pool *pool = wl_shm_create_pool(_ld_wl.shm, fd, (int32_t)size);
   close(fd);

   set->w = w;
   set->h = h;
   set->stride = (int)stride;
   set->map = map;
   set->size = size;
   for (int i = 0; i < _LD_WL_BUFFERS; i++) {
      struct _ld_wl_buffer *b = &set->b[i];
      b->buffer = wl_shm_pool_create_buffer(pool, (int32_t)(one * i), w, h, (int32_t)stride,
                                            WL_SHM_FORMAT_XRGB8888);
      b->pixels = (uint32_t *)((char *)map + one * i);
      b->busy = 0;
      wl_buffer_add_listener(b->buffer, &buffer_listener, b);
   }
   wl_shm_pool_destroy(pool);
   return 0;
}

void _ld_wl_buffers_free(struct _ld_wl_buffer_set *set)
{
   for (int i = 0; i < _LD_WL_BUFFERS; i++)
      if (set->b[i].buffer)
         wl_buffer_destroy(set->b[i].buffer);
   if (set->map)
      munmap(set->map, set->size);
   memset(set, 0, sizeof(*set));
}

struct _ld_wl_buffer *_ld_wl_buffers_idle(struct _ld_wl_buffer_set *set)
{
   for (int i = 0; i < _LD_WL_BUFFERS; i++)
      if (set->b[i].buffer && !set->b[i].busy)
         return &set->b[i];
   return NULL;
}
