/* The program's paths in the form the system's wide calls take.
 *
 * Paths are kept in the library's text format (UTF-8 unless the program
 * changes it), since the library's own file functions (the configuration
 * file, pack_fopen) take them so and hand the system the 16-bit form they
 * make of them: one unit for each character, read in that format. The
 * conversions here are the library's own, so a path the program opens and
 * the path the library opens are always the same file; a 16-bit name that
 * is no valid UTF-16 (a lone surrogate) goes there and back unchanged.
 */
#ifndef LUMIDAISY_WIDE_PATH_H
#define LUMIDAISY_WIDE_PATH_H

#include <stddef.h>
#include <wchar.h>

/* The units of a wide path, its terminator included: as many as the
 * library's own 1024-byte conversion buffers hold. */
#define WIDE_PATH_UNITS 512

/* wide_path:
 *  path in out (WIDE_PATH_UNITS units). 0, or -1 when it does not fit
 *  whole (the library would cut it).
 */
int wide_path(const char *path, wchar_t *out);

/* text_from_wide:
 *  The wide text wide in the library's text format in out (size bytes).
 *  0, or -1 when it does not fit whole.
 */
int text_from_wide(const wchar_t *wide, char *out, size_t size);

#endif
