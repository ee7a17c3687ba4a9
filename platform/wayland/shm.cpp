/* Shared-memory buffers: three per output, each in a pool of its own, so
 * that a pool is never larger than one buffer. */
#include "platform/wayland/buffer_size.h"
#include "platform/wayland/wl.h"

#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static void on_release(void *data, struct wl_buffer *)
{
   ((struct wayland_buffer *)data)->busy = 0;
}

static const struct wl_buffer_listener buffer_listener = { on_release };

/* shm_file:
 *  An anonymous file of size bytes, or -1 with errno set.
 */
static int shm_file(size_t size)
{
   int fd = memfd_create("lumidaisy", MFD_CLOEXEC);

   if (fd < 0)
      return -1;
   while (ftruncate(fd, (off_t)size) != 0) {
      if (errno != EINTR) {
         int saved = errno;
         close(fd);
         errno = saved;
         return -1;
      }
   }
   return fd;
}

/* buffer_make:
 *  One buffer of size bytes (rows stride bytes apart) showing w x h
 *  pixels, in a pool of its own. 0; -1 with errno set and b left empty.
 */
static int buffer_make(struct wayland_buffer *b, int w, int h, int32_t stride, int32_t size)
{
   int fd = shm_file((size_t)size);
   if (fd < 0)
      return -1;
   void *map = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
   if (map == MAP_FAILED) {
      int saved = errno;
      close(fd);
      errno = saved;
      return -1;
   }
   struct wl_shm_pool *pool = wl_shm_create_pool(wayland.shm, fd, size);
   close(fd);
   b->buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
   wl_shm_pool_destroy(pool);
   b->pixels = (uint32_t *)map;
   b->map = map;
   b->size = (size_t)size;
   b->busy = 0;
   wl_buffer_add_listener(b->buffer, &buffer_listener, b);
   return 0;
}

int wayland_buffers_make(struct wayland_buffer_set *set, int w, int h)
{
   int32_t stride, size;

   memset(set, 0, sizeof(*set));
   if (wayland_buffer_size(w, h, &stride, &size) != 0) {
      errno = EOVERFLOW;
      return -1;
   }
   set->w = w;
   set->h = h;
   set->stride = stride;
   for (int i = 0; i < WAYLAND_BUFFERS; i++) {
      if (buffer_make(&set->b[i], w, h, stride, size) != 0) {
         int saved = errno;
         wayland_buffers_free(set);
         errno = saved;
         return -1;
      }
   }
   return 0;
}

void wayland_buffers_free(struct wayland_buffer_set *set)
{
   for (int i = 0; i < WAYLAND_BUFFERS; i++) {
      if (set->b[i].buffer)
         wl_buffer_destroy(set->b[i].buffer);
      if (set->b[i].map)
         munmap(set->b[i].map, set->b[i].size);
   }
   memset(set, 0, sizeof(*set));
}

struct wayland_buffer *wayland_buffers_idle(struct wayland_buffer_set *set)
{
   for (int i = 0; i < WAYLAND_BUFFERS; i++)
      if (set->b[i].buffer && !set->b[i].busy)
         return &set->b[i];
   return NULL;
}
