/* Replacing a file whole and making new files, over Win32 calls. Paths
 * are in the library's text format and reach the system in their wide form
 * (wide_path), as the library's own file functions hand them over. */
#include "platform/system.h"
#include "platform/winapi.h"
#include "platform/win32/wide_path.h"

#include <allegro/internal/aintern.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#define TEMP_TRIES 100

/* copy_all:
 *  Copies everything from in to out. 0 on success.
 */
static int copy_all(HANDLE in, HANDLE out)
{
   char buf[8192];
   DWORD n, written;

   for (;;) {
      if (!ReadFile(in, buf, sizeof(buf), &n, NULL))
         return -1;
      if (n == 0)
         return 0;
      if (!WriteFile(out, buf, n, &written, NULL) || written != n)
         return -1;
   }
}

/* create_temp_beside:
 *  An exclusive new file "<target>.tmpNNNNNN" for writing, its name in tmp;
 *  INVALID_HANDLE_VALUE when none can be made.
 */
static HANDLE create_temp_beside(const char *target, char *tmp, size_t tmp_size)
{
   unsigned seed = (unsigned)GetTickCount() ^ ((unsigned)GetCurrentProcessId() << 12);
   wchar_t wide[WIDE_PATH_UNITS];

   for (int i = 0; i < TEMP_TRIES; i++) {
      if (snprintf(tmp, tmp_size, "%s.tmp%06u", target, (seed + (unsigned)i * 7919u) % 1000000u)
          >= (int)tmp_size || wide_path(tmp, wide) != 0)
         return INVALID_HANDLE_VALUE;
      HANDLE h = CreateFileW(wide, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
      if (h != INVALID_HANDLE_VALUE)
         return h;
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
         return INVALID_HANDLE_VALUE;
   }
   return INVALID_HANDLE_VALUE;
}

/* replace_begin:
 *  file_replace_begin, with the temporary holding a copy of the file's
 *  contents when keep is true and empty otherwise.
 */
static int replace_begin(const char *path, char *tmp, size_t tmp_size,
                         char *target, size_t target_size, bool keep)
{
   HANDLE in = INVALID_HANDLE_VALUE;
   DWORD attributes;
   wchar_t wide[WIDE_PATH_UNITS];

   if (snprintf(target, target_size, "%s", path) >= (int)target_size || wide_path(target, wide) != 0)
      return -1;

   attributes = GetFileAttributesW(wide);
   if (attributes != INVALID_FILE_ATTRIBUTES) {
      /* only a plain file we can write (and read, when its contents are
       * kept) */
      if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))
         return -1;
      in = CreateFileW(wide, keep ? GENERIC_READ : 0, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
      if (in == INVALID_HANDLE_VALUE || GetFileType(in) != FILE_TYPE_DISK) {
         if (in != INVALID_HANDLE_VALUE)
            CloseHandle(in);
         return -1;
      }
      if (!keep) {
         CloseHandle(in);
         in = INVALID_HANDLE_VALUE;
      }
   }
   else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      return -1;
   }

   HANDLE out = create_temp_beside(target, tmp, tmp_size);
   if (out == INVALID_HANDLE_VALUE) {
      if (in != INVALID_HANDLE_VALUE)
         CloseHandle(in);
      return -1;
   }
   int failed = 0;
   if (in != INVALID_HANDLE_VALUE) {
      failed = copy_all(in, out) != 0;
      CloseHandle(in);
   }
   if (!CloseHandle(out) || failed) {
      file_remove(tmp);
      return -1;
   }
   return 0;
}

int file_replace_begin(const char *path, char *tmp, size_t tmp_size,
                       char *target, size_t target_size)
{
   return replace_begin(path, tmp, tmp_size, target, target_size, true);
}

int file_replace_commit(const char *tmp, const char *target)
{
   wchar_t wide_tmp[WIDE_PATH_UNITS], wide_target[WIDE_PATH_UNITS];
   HANDLE h = INVALID_HANDLE_VALUE;

   if (wide_path(tmp, wide_tmp) == 0)
      h = CreateFileW(wide_tmp, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
   int failed = (h == INVALID_HANDLE_VALUE) || wide_path(target, wide_target) != 0;

   if (h != INVALID_HANDLE_VALUE) {
      failed = !FlushFileBuffers(h) || failed;
      failed = !CloseHandle(h) || failed;
   }
   if (failed || !MoveFileExW(wide_tmp, wide_target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      file_remove(tmp);
      return -1;
   }
   return 0;
}

void file_replace_abandon(const char *tmp)
{
   file_remove(tmp);
}

int file_create_new_pf(const char *path, PACKFILE **file)
{
   HANDLE h;
   int fd;
   wchar_t wide[WIDE_PATH_UNITS];

   if (wide_path(path, wide) != 0)
      return -1;
   /* any entry of that name, a folder too, takes the name */
   if (GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES)
      return FILE_TAKEN;
   h = CreateFileW(wide, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
   if (h == INVALID_HANDLE_VALUE) {
      DWORD e = GetLastError();
      return (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) ? FILE_TAKEN : -1;
   }
   fd = _open_osfhandle((intptr_t)h, _O_WRONLY | _O_BINARY);
   if (fd < 0) {
      CloseHandle(h);
      DeleteFileW(wide);
      return -1;
   }
   *file = _pack_fdopen(fd, F_WRITE);
   if (!*file) {
      _close(fd);
      DeleteFileW(wide);
      return -1;
   }
   return 0;
}

int file_remove(const char *path)
{
   wchar_t wide[WIDE_PATH_UNITS];

   return (wide_path(path, wide) == 0 && DeleteFileW(wide)) ? 0 : -1;
}

int create_folder(const char *path)
{
   wchar_t wide[WIDE_PATH_UNITS];

   return (wide_path(path, wide) == 0 && CreateDirectoryW(wide, NULL)) ? 0 : -1;
}
