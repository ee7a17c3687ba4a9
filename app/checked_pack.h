/* A packfile that stops writing at the first failure. */
#ifndef LUMIDAISY_CHECKED_PACK_H
#define LUMIDAISY_CHECKED_PACK_H

#include <allegro.h>

/* pack_open_checked:
 *  A packfile for writing over parent (opened for writing), which it takes
 *  over: what is written passes on to parent in blocks, and the first block
 *  parent fails to take ends the writing, so that a full disk costs one
 *  failed write instead of one per byte still to come. From then on every
 *  write fails at once without reaching parent, and pack_ferror is true.
 *  pack_fclose passes on the rest, closes parent and returns -1 when any
 *  write failed. NULL (parent closed) when there is no memory for it.
 */
PACKFILE *pack_open_checked(PACKFILE *parent);

#endif
