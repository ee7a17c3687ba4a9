/* Reading the 8-bit BMP files the program and the render tool write. */
#ifndef LUMIDAISY_TEST_BMP8_H
#define LUMIDAISY_TEST_BMP8_H

#include <stdint.h>
#include <string>
#include <vector>

/* An 8-bit BMP: indices top-down, and its 256 palette entries as 0xRRGGBB. */
struct picture {
   int w = 0, h = 0;
   std::vector<uint8_t> index;
   std::vector<uint32_t> palette;
};

/* read_bmp8:
 *  Loads an uncompressed 8-bit BMP; false when the file is not one.
 */
bool read_bmp8(const std::string &path, picture *pic);

#endif
