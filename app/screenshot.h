/* The loop's F12 screenshot. */
#ifndef LUMIDAISY_SCREENSHOT_H
#define LUMIDAISY_SCREENSHOT_H

#include <allegro.h>
#include <stddef.h>

/* screenshot_path:
 *  Writes into path the first "DIR/lumidaisyNN.bmp" (DIR is data_dir, or
 *  "." when that is empty; NN from 00, all digits from 100 on) that names
 *  no entry at all: files, folders and links, dangling ones too, are taken.
 *  0 when the name is free; -1 when no free name can be told: the name
 *  does not fit in size bytes, or its entry cannot be looked up for
 *  another reason than its absence (the search ends there, path holding
 *  that name).
 */
int screenshot_path(char *path, size_t size);

/* screenshot:
 *  Saves bmp with the palette p as it stands (clamped to 0..63) under the
 *  first free numbered name, then leaves the full-screen mode and tells the
 *  user whether the file was written.
 */
void screenshot(BITMAP *bmp);

#endif
