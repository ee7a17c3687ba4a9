/* preview_host --own REPORT:
 *  Waits up to 60 s for the preview's window of its own (class
 *  "sspreview", titled "Lumidaisy Screen Saver"), writes "own W H X Y"
 *  with its client size and the screen position of its client area, waits
 *  (serving its messages) until the file REPORT.end exists, 120 s at most,
 *  asks the window to close as its close button does and writes "closed"
 *  once it is gone (within 30 s). Exit code 0 when it came and went, 1
 *  otherwise.
 *
 * preview_host W H REPORT:
 *  Stands in for the Screen Saver settings' preview pane: a window whose
 *  client area is W x H. Writes "host HWND" (decimal) to REPORT, waits up
 *  to 60 s for a child window of class "sspreview", writes "child W H X Y
 *  VISIBLE" with the child's client size and position in the host once the
 *  child fills the host's client area, is shown and its thread answers
 *  messages (or, after 60 s, as it is then), and "at X Y" with the screen
 *  position of the child's client area; then waits (serving its messages)
 *  until the file REPORT.end exists, 120 s at most, destroys the host and
 *  writes "destroyed".
 *  Exit code 0 when the child appeared, 1 when it did not, 2 on bad use.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static LRESULT CALLBACK host_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   return DefWindowProcA(window, message, wparam, lparam);
}

/* pump_for:
 *  Serves the host's messages for ms milliseconds.
 */
static void pump_for(DWORD ms)
{
   DWORD end = GetTickCount() + ms;
   MSG msg;

   while ((LONG)(end - GetTickCount()) > 0) {
      MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
      while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
         TranslateMessage(&msg);
         DispatchMessageA(&msg);
      }
   }
}

/* report:
 *  Appends one line to the report file.
 */
static void report(const char *path, const char *line)
{
   FILE *f = fopen(path, "a");
   if (f) {
      fprintf(f, "%s\n", line);
      fclose(f);
   }
}

/* wait_end:
 *  Serves messages until the file REPORT.end exists, 120 s at most.
 */
static void wait_end(const char *out)
{
   char end[1024];
   snprintf(end, sizeof(end), "%s.end", out);
   for (int waited = 0; waited < 120000 && GetFileAttributesA(end) == INVALID_FILE_ATTRIBUTES;
        waited += 50)
      pump_for(50);
}

/* own_window:
 *  The --own use.
 */
static int own_window(const char *out)
{
   HWND own = NULL;
   for (int waited = 0; !own && waited < 60000; waited += 50) {
      pump_for(50);
      own = FindWindowA("sspreview", "Lumidaisy Screen Saver");
   }
   if (!own) {
      report(out, "no window");
      return 1;
   }
   RECT client;
   POINT origin = { 0, 0 };
   GetClientRect(own, &client);
   ClientToScreen(own, &origin);
   char line[128];
   snprintf(line, sizeof(line), "own %ld %ld %ld %ld", client.right, client.bottom, origin.x,
            origin.y);
   report(out, line);

   wait_end(out);
   PostMessageA(own, WM_CLOSE, 0, 0);
   for (int waited = 0; IsWindow(own) && waited < 30000; waited += 50)
      pump_for(50);
   if (IsWindow(own))
      return 1;
   report(out, "closed");
   return 0;
}

int main(int argc, char **argv)
{
   if (argc == 3 && strcmp(argv[1], "--own") == 0)
      return own_window(argv[2]);
   if (argc != 4)
      return 2;
   int w = atoi(argv[1]), h = atoi(argv[2]);
   const char *out = argv[3];

   WNDCLASSA wc = {};
   wc.lpfnWndProc = host_proc;
   wc.hInstance = GetModuleHandleA(NULL);
   wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
   wc.lpszClassName = "preview_host";
   RegisterClassA(&wc);

   RECT r = { 0, 0, w, h };
   DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
   AdjustWindowRect(&r, style, FALSE);
   HWND host = CreateWindowExA(0, "preview_host", "Preview host", style, 40, 40,
                               r.right - r.left, r.bottom - r.top, NULL, NULL, wc.hInstance, NULL);
   if (!host)
      return 2;
   ShowWindow(host, SW_SHOW);
   UpdateWindow(host);

   char line[128];
   snprintf(line, sizeof(line), "host %lld", (long long)(INT_PTR)host);
   report(out, line);

   HWND child = NULL;
   for (int waited = 0; !child && waited < 60000; waited += 50) {
      pump_for(50);
      child = FindWindowExA(host, NULL, "sspreview", NULL);
   }
   if (!child) {
      report(out, "no child");
      DestroyWindow(host);
      return 1;
   }

   RECT client, place;
   for (int waited = 0; waited < 60000; waited += 20) {
      GetClientRect(child, &client);
      GetWindowRect(child, &place);
      MapWindowPoints(HWND_DESKTOP, host, (POINT *)&place, 2);
      DWORD_PTR result;
      if (client.right == w && client.bottom == h && place.left == 0 && place.top == 0 &&
          IsWindowVisible(child) &&
          SendMessageTimeoutA(child, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
         break;
      pump_for(20);
   }
   snprintf(line, sizeof(line), "child %ld %ld %ld %ld %d", client.right, client.bottom,
            place.left, place.top, IsWindowVisible(child) ? 1 : 0);
   report(out, line);
   POINT origin = { 0, 0 };
   ClientToScreen(child, &origin);
   snprintf(line, sizeof(line), "at %ld %ld", origin.x, origin.y);
   report(out, line);

   wait_end(out);

   DestroyWindow(host);
   report(out, "destroyed");
   return 0;
}
