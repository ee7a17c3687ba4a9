/* Files the program writes itself: replacing a file whole, and making a
 * new one that nobody else has made or linked first. Implemented per
 * platform; no platform types here.
 */
#ifndef LUMIDAISY_FILES_H
#define LUMIDAISY_FILES_H

#include <stddef.h>

/* file_replace_begin:
 *  Prepares to replace path whole. When path is a symbolic link, the file
 *  it names is replaced and the link stays. The file must be a regular
 *  file we can read and write, or not exist. Makes an exclusive temporary
 *  beside it, holding a copy of its contents with its permissions, and
 *  puts the temporary's name in tmp and the file to replace in target.
 *  0 on success; -1 (nothing made) otherwise.
 */
int file_replace_begin(const char *path, char *tmp, size_t tmp_size,
                       char *target, size_t target_size);

/* file_replace_commit:
 *  Flushes tmp to the disk and renames it over target, so that target is
 *  either the old file or the whole new one. 0 on success; -1 when it
 *  fails, with tmp removed and target untouched.
 */
int file_replace_commit(const char *tmp, const char *target);

/* file_replace_abandon:
 *  Removes tmp; target stays as it was.
 */
void file_replace_abandon(const char *tmp);

/* file_create_new:
 *  Creates path for writing only when no entry of that name exists (a
 *  link, even a dangling one, counts), without following links. Returns
 *  an open descriptor, FILE_TAKEN when the name exists, or FILE_FAILED.
 */
#define FILE_TAKEN  -2
#define FILE_FAILED -1
int file_create_new(const char *path);

/* file_entry_exists:
 *  1 when path names an entry of any kind (a file, a folder, a link, even
 *  a dangling one), 0 when it names none, -1 when that cannot be told
 *  (a folder on the way is no folder or cannot be searched).
 */
int file_entry_exists(const char *path);

/* file_close:
 *  Closes a descriptor from file_create_new.
 */
void file_close(int fd);

/* file_remove:
 *  Removes the file path (not a folder); 0 on success.
 */
int file_remove(const char *path);

#endif
