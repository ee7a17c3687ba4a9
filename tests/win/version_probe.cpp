/* version_probe REPORT FILE:
 *  Reads FILE's version block as Windows shows it and writes four lines to
 *  REPORT: "FILEVERSION a.b.c.d", "PRODUCTVERSION a.b.c.d", and the
 *  strings "FileVersion TEXT" and "ProductVersion TEXT" of the US English
 *  Unicode table. Exits 0, 1 when FILE has no version block, 2 on bad use.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

/* put_string:
 *  The string value name of the 040904B0 table as "name TEXT", or
 *  "name missing".
 */
static void put_string(FILE *out, void *block, const char *name)
{
   char path[128];
   char *text = NULL;
   UINT len = 0;

   snprintf(path, sizeof(path), "\\StringFileInfo\\040904B0\\%s", name);
   if (VerQueryValueA(block, path, (void **)&text, &len) && text)
      fprintf(out, "%s %s\n", name, text);
   else
      fprintf(out, "%s missing\n", name);
}

int main(int argc, char **argv)
{
   if (argc != 3)
      return 2;
   FILE *out = fopen(argv[1], "w");
   if (!out)
      return 2;

   DWORD ignored = 0, size = GetFileVersionInfoSizeA(argv[2], &ignored);
   void *block = size ? malloc(size) : NULL;
   VS_FIXEDFILEINFO *fixed = NULL;
   UINT len = 0;
   if (!block || !GetFileVersionInfoA(argv[2], 0, size, block) ||
       !VerQueryValueA(block, "\\", (void **)&fixed, &len) || !fixed) {
      fprintf(out, "no version block (error %lu)\n", GetLastError());
      fclose(out);
      return 1;
   }
   fprintf(out, "FILEVERSION %u.%u.%u.%u\n", (unsigned)HIWORD(fixed->dwFileVersionMS),
           (unsigned)LOWORD(fixed->dwFileVersionMS), (unsigned)HIWORD(fixed->dwFileVersionLS),
           (unsigned)LOWORD(fixed->dwFileVersionLS));
   fprintf(out, "PRODUCTVERSION %u.%u.%u.%u\n", (unsigned)HIWORD(fixed->dwProductVersionMS),
           (unsigned)LOWORD(fixed->dwProductVersionMS), (unsigned)HIWORD(fixed->dwProductVersionLS),
           (unsigned)LOWORD(fixed->dwProductVersionLS));
   put_string(out, block, "FileVersion");
   put_string(out, block, "ProductVersion");
   free(block);
   return fclose(out) == 0 ? 0 : 2;
}
