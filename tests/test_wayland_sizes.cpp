/* The size of a Wayland output's shared-memory buffer, checked before it
 * becomes the 32-bit sizes the protocol takes.
 */
#include "platform/wayland/buffer_size.h"

#include <gtest/gtest.h>

/* The sizes of a buffer for a w x h output, checked before they become the
 * 32-bit sizes of a shared-memory pool: up to INT32_MAX bytes, not one
 * more. */
struct size_case {
   int w, h;
   bool ok;
   int32_t stride, size;
};

class WaylandBufferSize : public ::testing::TestWithParam<size_case> {};

TEST_P(WaylandBufferSize, FitsOrIsRefused)
{
   const size_case c = GetParam();
   int32_t stride = -7, size = -7;
   EXPECT_EQ(wayland_buffer_size(c.w, c.h, &stride, &size), c.ok ? 0 : -1) << c.w << "x" << c.h;
   EXPECT_EQ(stride, c.ok ? c.stride : -7);
   EXPECT_EQ(size, c.ok ? c.size : -7);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaylandBufferSize, ::testing::Values(
   size_case{ 1, 1, true, 4, 4 },
   size_case{ 1920, 1080, true, 7680, 8294400 },
   size_case{ 16384, 11000, true, 65536, 720896000 },        /* 180 million pixels */
   size_case{ 13500, 13500, true, 54000, 729000000 },
   size_case{ 32768, 16383, true, 131072, 2147352576 },
   size_case{ 32768, 16384, false, 0, 0 },                   /* 2^31 bytes */
   size_case{ 1, 536870911, true, 4, 2147483644 },
   size_case{ 1, 536870912, false, 0, 0 },
   size_case{ 536870911, 1, true, 2147483644, 2147483644 },
   size_case{ 536870912, 1, false, 0, 0 },                   /* a row past INT32_MAX */
   size_case{ 2147483647, 2147483647, false, 0, 0 },
   size_case{ 0, 100, false, 0, 0 },
   size_case{ 100, 0, false, 0, 0 },
   size_case{ -4, 100, false, 0, 0 },
   size_case{ 100, -4, false, 0, 0 }
));
