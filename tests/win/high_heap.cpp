#include "tests/win/high_heap.h"

#include <windows.h>

#include <stdint.h>
#include <stdlib.h>

static const uintptr_t FOUR_GB = (uintptr_t)1 << 32;

int above_4gb(const void *address)
{
   return (uintptr_t)address >= FOUR_GB;
}

int reserve_low_memory(void)
{
   uintptr_t at = 0x10000;
   MEMORY_BASIC_INFORMATION info;

   while (at < FOUR_GB && VirtualQuery((void *)at, &info, sizeof(info)) == sizeof(info)) {
      uintptr_t base = (uintptr_t)info.BaseAddress;
      uintptr_t end = base + info.RegionSize;
      if (end > FOUR_GB)
         end = FOUR_GB;
      if (info.State == MEM_FREE) {
         /* reservations start on 64 KB boundaries */
         uintptr_t start = (base + 0xFFFF) & ~(uintptr_t)0xFFFF;
         if (start < end)
            VirtualAlloc((void *)start, end - start, MEM_RESERVE, PAGE_NOACCESS);
      }
      at = base + info.RegionSize;
   }

   /* What the heap had already reserved below 4 GB is filled and kept, so
    * that it grows above 4 GB from here on. */
   for (size_t chunk = 1 << 16; chunk >= 256; chunk /= 4)
      for (int n = 0; n < 65536; n++) {
         void *block = malloc(chunk);
         if (!block)
            return -1;
         if (above_4gb(block)) {
            free(block);
            break;
         }
      }

   void *big = malloc(1 << 20);
   void *small = malloc(1 << 12);
   int ok = above_4gb(big) && above_4gb(small);
   free(big);
   free(small);
   return ok ? 0 : -1;
}
