/* System services the program uses beyond the Win32 subset: the data
 * folder, files, the process.
 *
 * Paths are in the library's text format, as its own file functions take
 * them (on Windows UTF-8, handed to the system's wide calls), so that a
 * file the program opens here and one the library opens by the same path
 * are always the same.
 */
#ifndef LUMIDAISY_SYSTEM_H
#define LUMIDAISY_SYSTEM_H

#include <allegro.h>
#include <stddef.h>

/* app_data_folder: the per-user application-data folder: $APPDATA when set
 * and not empty, else (not on Windows) $XDG_CONFIG_HOME when absolute, else
 * "$HOME/.config" (a missing fallback is made, mode 0700); NULL when none.
 * On Windows in the library's text format (UTF-8), whatever its name. Valid
 * until the next call. */
const char *app_data_folder(void);

/* create_folder: creates the last level of path (on Linux mode 0777 less
 * the umask); 0 on success, -1 when it exists or cannot be made. */
int create_folder(const char *path);


/* path_entry_state: 0 when path names no entry at all, 1 when it names one
 * (file, folder or link, dangling ones too), -1 when that cannot be told
 * (a folder on the way that cannot be searched, a name too long): three
 * answers, since a caller looking for a free name must neither take such
 * a name as free nor pass over it as taken. */
int path_entry_state(const char *path);

/* process_id: the calling process's id, for seeding. */
unsigned process_id(void);

/* command_arguments: the program's arguments as the system split them, each
 * whole (argv[0] the program), in *argv; their count, 0 when the process
 * entry has handed over none. */
int command_arguments(char ***argv);

/* file_replace_begin: prepares to replace path whole; when path is a
 * symbolic link, the file it names is replaced and the link stays. That
 * file must be a regular file we can read and write, or not exist. Makes an
 * exclusive temporary beside it holding a copy of its contents with its
 * permissions; tmp gets the temporary's name, target the file to replace.
 * 0 on success, -1 (nothing made) otherwise. */
int file_replace_begin(const char *path, char *tmp, size_t tmp_size,
                       char *target, size_t target_size);

/* file_replace_commit: flushes tmp to the disk and renames it over target,
 * so that target is the old file or the whole new one; 0 on success, -1
 * with tmp removed and target untouched. */
int file_replace_commit(const char *tmp, const char *target);

/* file_replace_abandon: removes tmp; target stays as it was. */
void file_replace_abandon(const char *tmp);

/* file_replace_open: prepares to write path anew, as file_replace_begin
 * does but with the temporary empty (with the file's permissions, so the
 * file need not be readable) and open for writing: returns its descriptor, -1 (nothing made) on failure. Where the
 * file system offers it (O_TMPFILE), the temporary has no name until
 * file_replace_commit_fd puts it in place, so that nothing is left behind
 * even when the process is killed; tmp is then empty. Elsewhere tmp names
 * it, beside target, as file_replace_begin's. (The render tool's:
 * not on Windows.) */
int file_replace_open(const char *path, char *tmp, size_t tmp_size,
                      char *target, size_t target_size);

/* file_replace_commit_fd: file_replace_commit for a temporary from
 * file_replace_open, whose descriptor fd it closes; tmp is emptied. 0 on
 * success, -1 with the temporary gone and target untouched. */
int file_replace_commit_fd(int fd, char *tmp, const char *target);

/* file_create_new_pf: creates path for writing only when no entry of that
 * name exists (a link, even a dangling one, counts), never through a link,
 * and opens it as a packfile in *file. 0 on success; FILE_TAKEN (nothing
 * made) when the name exists; -1 (nothing made) on any other failure. */
#define FILE_TAKEN -2
int file_create_new_pf(const char *path, PACKFILE **file);

/* file_remove: removes the file path (not a folder); 0 on success, -1
 * otherwise. */
int file_remove(const char *path);

/* PATH_SEPARATOR: what joins a folder and a name in the program's paths. */
#ifdef _WIN32
#define PATH_SEPARATOR "\\"
#else
#define PATH_SEPARATOR "/"
#endif

#endif
