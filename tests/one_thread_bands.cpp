/* The bands as a C++ library without threads has them (mingw-w64 with
 * Win32 threads): both on the building thread. Linked ahead of the scene
 * library, it takes the place of the threaded bands in the test program.
 */
#define BANDS_THREADED 0
#include "scene/bands.cpp"
