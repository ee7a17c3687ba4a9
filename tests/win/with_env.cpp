/* with_env NAME=VALUE PROGRAM [ARGUMENT...]:
 *  Runs PROGRAM with its arguments, the variable NAME set to VALUE in its
 *  environment (Wine sets some variables, APPDATA among them, from the
 *  user's profile, whatever the Linux environment says), and waits for it.
 *  The arguments are taken in their wide form, so VALUE may hold any name
 *  Windows allows; each is handed on as it came, in double quotes when it
 *  holds a blank (none may hold a double quote), so that a switch such as
 *  /c reaches the program bare, as the system's hosts pass it. Exit code: the program's, or 120 when it cannot be
 *  started, 121 on bad use.
 */
#include <windows.h>
#include <shellapi.h>

#include <wchar.h>

int main(void)
{
   int argc = 0;
   wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
   if (!argv || argc < 3)
      return 121;

   wchar_t *equals = wcschr(argv[1], L'=');
   if (!equals || equals == argv[1])
      return 121;
   *equals = L'\0';
   if (!SetEnvironmentVariableW(argv[1], equals + 1))
      return 121;

   static wchar_t line[32768];
   size_t n = 0;
   for (int i = 2; i < argc; i++) {
      size_t len = wcslen(argv[i]);
      if (wcschr(argv[i], L'"') || n + len + 4 >= sizeof(line) / sizeof(line[0]))
         return 121;
      const wchar_t *quote = (!argv[i][0] || wcspbrk(argv[i], L" \t")) ? L"\"" : L"";
      n += (size_t)swprintf(line + n, sizeof(line) / sizeof(line[0]) - n, L"%ls%ls%ls%ls", i > 2 ? L" " : L"",
                            quote, argv[i], quote);
   }

   STARTUPINFOW si = {};
   PROCESS_INFORMATION pi;
   si.cb = sizeof(si);
   if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
      return 120;
   WaitForSingleObject(pi.hProcess, INFINITE);
   DWORD code = 120;
   GetExitCodeProcess(pi.hProcess, &code);
   CloseHandle(pi.hThread);
   CloseHandle(pi.hProcess);
   return (int)code;
}
