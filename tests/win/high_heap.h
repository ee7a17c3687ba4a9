/* Placing the heap above 4 GB, to catch pointers cut to 32 bits. */
#ifndef LUMIDAISY_TEST_HIGH_HEAP_H
#define LUMIDAISY_TEST_HIGH_HEAP_H

/* reserve_low_memory:
 *  Reserves every free range of the address space below 4 GB and fills
 *  (for good) what the heap already holds there, so that later allocations
 *  land above it. Returns 0 when a 1 MB and a 4 KB block allocated
 *  afterwards both lie above 4 GB, -1 otherwise.
 */
int reserve_low_memory(void);

/* above_4gb:
 *  Whether the address lies at or above 4 GB.
 */
int above_4gb(const void *address);

#endif
