/*
 * Parses an uncompressed 8-bit BMP, read whole by read_file, into a picture. Header fields are
 * read little-endian, the blue-green-red palette entries become 0xRRGGBB, and the bottom-up stored
 * rows, each padded to a multiple of four bytes, are copied top-down.
 */
#include "tests/support/bmp8.h"
#include "tests/support/process.h"

#include <string.h>

bool read_bmp8(const std::string &path, picture *pic)
{
   std::string data = read_file(path);
   const unsigned char *d = (const unsigned char *)data.data();
   auto u32 = [&](size_t at) { return (uint32_t)(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | (uint32_t)d[at + 3] << 24); };
   auto u16 = [&](size_t at) { return (uint32_t)(d[at] | d[at + 1] << 8); };

   if (data.size() < 54 + 1024 || d[0] != 'B' || d[1] != 'M' || u16(28) != 8 || u32(30) != 0)
      return false;
   uint32_t offset = u32(10), header = u32(14);
   pic->w = (int)u32(18);
   pic->h = (int)u32(22);
   // Rows are padded to a multiple of four bytes: w = 5 gives a stride of 8.
   size_t stride = ((size_t)pic->w + 3) & ~(size_t)3;
   if (offset + stride * pic->h > data.size())
      return false;
   pic->palette.resize(256);
   for (int i = 0; i < 256; i++) {
      // The palette follows the 14-byte file header and the info header, whose own size is the
      // value read at offset 14.
      size_t at = 14 + header + 4 * i;
      pic->palette[i] = (uint32_t)d[at + 2] << 16 | (uint32_t)d[at + 1] << 8 | d[at];
   }
   pic->index.resize((size_t)pic->w * pic->h);
   for (int y = 0; y < pic->h; y++)
      memcpy(&pic->index[(size_t)y * pic->w], d + offset + stride * (pic->h - 1 - y), pic->w);
   return true;
}
