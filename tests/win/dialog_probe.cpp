/* dialog_probe REPORT TITLE [OWNER [FOCUS]]:
 *  Waits up to 60 s for a dialog box titled TITLE (the settings dialog, a
 *  message box) to be shown and settled (its thread answers messages, and
 *  nothing of it waits to be painted), and writes what another program
 *  sees of it to REPORT, one line per control in Z order: "control ID
 *  CLASS CHECK PICTURE TEXT" (CHECK is the radio button's or check box's
 *  check state or -, PICTURE 1 when a static shows a bitmap), then "list N
 *  SELECTED ITEM|ITEM|..." after each drop-down list, "owner HWND"
 *  (decimal, 0 for none). With OWNER (other than "-"), a window titled
 *  OWNER is made first and "made HWND" written, so that the dialog can be
 *  given it as its owner; it stays until the dialog has gone.
 *  It then brings the dialog to the front and waits until it is the
 *  foreground window with the keyboard focus on it or one of its controls
 *  (on control FOCUS, a decimal id, when that is given: the dialog is told
 *  to move its focus there), and writes "ready" (or "no focus ..." with
 *  what has it, and exits 1).
 *  Keys typed then reach the dialog. It waits up to 60 s for the dialog to
 *  go, writing "gone". Exit code 0 when the dialog was seen and went, 1
 *  otherwise.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE *out;

/* text_of:
 *  The window's text in UTF-8, asked of its own thread in its wide form
 *  (WM_GETTEXT crosses processes), with embedded line feeds shown as "\n".
 */
static void text_of(HWND window, char *text, int size)
{
   wchar_t wide[512] = L"";
   char raw[1536] = "";
   DWORD_PTR got = 0;
   SendMessageTimeoutW(window, WM_GETTEXT, sizeof(wide) / sizeof(wide[0]), (LPARAM)wide, SMTO_ABORTIFHUNG,
                       5000, &got);
   WideCharToMultiByte(CP_UTF8, 0, wide, -1, raw, sizeof(raw), NULL, NULL);
   int n = 0;
   for (const char *s = raw; *s && n < size - 3; s++) {
      if (*s == '\n') {
         text[n++] = '\\';
         text[n++] = 'n';
      }
      else if (*s != '\r') {
         text[n++] = *s;
      }
   }
   text[n] = '\0';
}

static LRESULT ask(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   DWORD_PTR result = 0;
   SendMessageTimeoutA(window, message, wparam, lparam, SMTO_ABORTIFHUNG, 5000, &result);
   return (LRESULT)result;
}

static void describe(HWND control)
{
   char cls[64] = "", text[1600];
   GetClassNameA(control, cls, sizeof(cls));
   text_of(control, text, sizeof(text));
   int id = GetDlgCtrlID(control);
   DWORD style = (DWORD)GetWindowLongA(control, GWL_STYLE);

   char check[8] = "-";
   int picture = 0;
   if (_stricmp(cls, "Button") == 0) {
      DWORD kind = style & BS_TYPEMASK;
      if (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON || kind == BS_AUTOCHECKBOX ||
          kind == BS_CHECKBOX)
         snprintf(check, sizeof(check), "%d", (int)ask(control, BM_GETCHECK, 0, 0));
   }
   else if (_stricmp(cls, "Static") == 0 && (style & SS_TYPEMASK) == SS_BITMAP) {
      picture = ask(control, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
   }
   fprintf(out, "control %d %s %s %d %s\n", id, cls, check, picture, text);

   if (_stricmp(cls, "ComboBox") == 0) {
      int count = (int)ask(control, CB_GETCOUNT, 0, 0);
      int selected = (int)ask(control, CB_GETCURSEL, 0, 0);
      fprintf(out, "list %d %d ", count, selected);
      for (int i = 0; i < count; i++) {
         /* the wide form: Wine hands list items across processes as such */
         wchar_t item[128] = L"";
         DWORD_PTR got = 0;
         if (ask(control, CB_GETLBTEXTLEN, i, 0) < 128)
            SendMessageTimeoutW(control, CB_GETLBTEXT, i, (LPARAM)item, SMTO_ABORTIFHUNG, 5000, &got);
         fprintf(out, "%s", i ? "|" : "");
         for (const wchar_t *c = item; *c; c++)
            fputc(*c < 128 ? (char)*c : '?', out);
      }
      fprintf(out, "\n");
   }
}

static LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   return DefWindowProcA(window, message, wparam, lparam);
}

static void pump(DWORD ms)
{
   MSG msg;
   MsgWaitForMultipleObjects(0, NULL, FALSE, ms, QS_ALLINPUT);
   while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
   }
}

/* settle:
 *  Waits up to 60 s until the dialog's thread answers a message (so its
 *  WM_INITDIALOG is over) and neither it nor a control has a part still to
 *  paint. False when it does not.
 */
static bool settle(HWND dialog)
{
   for (int waited = 0; waited < 60000; waited += 50) {
      DWORD_PTR result;
      bool painted = SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) &&
                     !GetUpdateRect(dialog, NULL, FALSE);
      for (HWND c = GetWindow(dialog, GW_CHILD); painted && c; c = GetWindow(c, GW_HWNDNEXT))
         painted = !IsWindowVisible(c) || !GetUpdateRect(c, NULL, FALSE);
      if (painted)
         return true;
      pump(50);
   }
   return false;
}

/* holds_focus:
 *  Whether dialog is the foreground window and its thread's keyboard focus
 *  is on it or on one of its controls (on control alone when that is not
 *  NULL); what is in front and what has the focus are left in *front and
 *  *focus.
 */
static bool holds_focus(HWND dialog, HWND control, HWND *front, HWND *focus)
{
   GUITHREADINFO info;
   memset(&info, 0, sizeof(info));
   info.cbSize = sizeof(info);
   *front = GetForegroundWindow();
   *focus = NULL;
   if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info))
      *focus = info.hwndFocus;
   if (control)
      return *front == dialog && *focus == control;
   return *front == dialog && *focus && (*focus == dialog || IsChild(dialog, *focus));
}

int main(int argc, char **argv)
{
   if (argc < 3 || argc > 5)
      return 2;
   const char *title = argv[2];
   out = fopen(argv[1], "w");
   if (!out)
      return 2;
   setvbuf(out, NULL, _IONBF, 0);

   if (argc >= 4 && strcmp(argv[3], "-") != 0) {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = owner_proc;
      wc.hInstance = GetModuleHandleA(NULL);
      wc.lpszClassName = "probe_owner";
      RegisterClassA(&wc);
      HWND owner = CreateWindowExA(0, "probe_owner", argv[3], WS_OVERLAPPEDWINDOW, 600, 400, 300, 200,
                                   NULL, NULL, wc.hInstance, NULL);
      ShowWindow(owner, SW_SHOW);
      fprintf(out, "made %lld\n", (long long)(INT_PTR)owner);
   }

   HWND dialog = NULL;
   for (int waited = 0; !dialog && waited < 60000; waited += 50) {
      pump(50);
      dialog = FindWindowA("#32770", title);
      if (dialog && !IsWindowVisible(dialog))
         dialog = NULL;
   }
   if (!dialog) {
      fprintf(out, "no dialog\n");
      return 1;
   }
   if (!settle(dialog)) {
      fprintf(out, "no settling\n");
      return 1;
   }

   for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      describe(c);
   fprintf(out, "owner %lld\n", (long long)(INT_PTR)GetWindow(dialog, GW_OWNER));

   HWND focus = NULL, front = NULL, control = NULL;
   if (argc == 5 && !(control = GetDlgItem(dialog, atoi(argv[4])))) {
      fprintf(out, "no control %s\n", argv[4]);
      return 1;
   }
   for (int waited = 0; waited < 60000; waited += 50) {
      if (holds_focus(dialog, control, &front, &focus))
         break;
      SetForegroundWindow(dialog);
      if (control && front == dialog) {
         DWORD_PTR result;
         SendMessageTimeoutA(dialog, WM_NEXTDLGCTL, (WPARAM)control, TRUE, SMTO_ABORTIFHUNG, 5000, &result);
      }
      pump(50);
   }
   if (!holds_focus(dialog, control, &front, &focus)) {
      fprintf(out, "no focus: foreground %lld focus %lld\n", (long long)(INT_PTR)front,
              (long long)(INT_PTR)focus);
      return 1;
   }
   fprintf(out, "ready\n");

   for (int waited = 0; IsWindow(dialog) && waited < 60000; waited += 50)
      pump(50);
   if (IsWindow(dialog)) {
      fprintf(out, "still there\n");
      return 1;
   }
   fprintf(out, "gone\n");
   return 0;
}
