/* front_probe REPORT TITLE:
 *  Waits up to 60 s for a shown top-level window titled TITLE that is not
 *  a dialog box (the full-screen saver's window) to be the foreground
 *  window with its thread's keyboard focus on it: only then does the saver
 *  get the keys and the mouse. Writes "front HWND" (decimal) to REPORT and
 *  exits 0, or "not front: foreground HWND TITLE focus HWND" with what was
 *  there instead and exits 1; 2 on bad use.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

/* saver_window:
 *  The shown top-level window titled title whose class is not a dialog's.
 */
static HWND saver_window(const char *title)
{
   for (HWND w = FindWindowExA(NULL, NULL, NULL, title); w; w = FindWindowExA(NULL, w, NULL, title)) {
      char cls[64] = "";
      GetClassNameA(w, cls, sizeof(cls));
      if (strcmp(cls, "#32770") != 0 && IsWindowVisible(w))
         return w;
   }
   return NULL;
}

int main(int argc, char **argv)
{
   if (argc != 3)
      return 2;
   FILE *out = fopen(argv[1], "w");
   if (!out)
      return 2;

   HWND window = NULL, front = NULL, focus = NULL;
   for (int waited = 0; waited < 60000; waited += 20) {
      window = saver_window(argv[2]);
      front = GetForegroundWindow();
      focus = NULL;
      GUITHREADINFO info;
      memset(&info, 0, sizeof(info));
      info.cbSize = sizeof(info);
      if (front && GetGUIThreadInfo(GetWindowThreadProcessId(front, NULL), &info))
         focus = info.hwndFocus;
      if (window && front == window && focus && (focus == window || IsChild(window, focus))) {
         fprintf(out, "front %lld\n", (long long)(INT_PTR)window);
         fclose(out);
         return 0;
      }
      Sleep(20);
   }
   char title[128] = "";
   if (front)
      GetWindowTextA(front, title, sizeof(title));
   fprintf(out, "not front: foreground %lld %s focus %lld (the saver's window: %lld)\n",
           (long long)(INT_PTR)front, title, (long long)(INT_PTR)focus, (long long)(INT_PTR)window);
   fclose(out);
   return 1;
}
