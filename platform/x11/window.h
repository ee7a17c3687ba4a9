/* Window class, windows, message loop, timers and painting, over Xlib.
 *
 * A window handle is an X window id. Messages come from three sources: X
 * events (Expose becomes WM_PAINT, DestroyNotify WM_DESTROY, the window
 * manager's WM_DELETE_WINDOW WM_CLOSE), timers (WM_TIMER) and the calls that
 * post or send them. Only the messages and flags the program uses exist.
 */
#ifndef LUMIDAISY_WINDOW_H
#define LUMIDAISY_WINDOW_H

#include "platform/x11/win_types.h"

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
typedef void *HICON;
typedef void *HCURSOR;
typedef void *HBRUSH;
typedef void *HMENU;
typedef void (*TIMERPROC)(HWND window, UINT message, uintptr_t id, DWORD time);

typedef struct RECT {
   long left, top, right, bottom;
} RECT;

typedef struct POINT {
   long x, y;
} POINT;

typedef struct MSG {
   HWND hwnd;
   UINT message;
   WPARAM wParam;
   LPARAM lParam;
   DWORD time;
   POINT pt;
} MSG;

typedef struct WNDCLASSA {
   UINT style;
   WNDPROC lpfnWndProc;
   int cbClsExtra;
   int cbWndExtra;
   HINSTANCE hInstance;
   HICON hIcon;
   HCURSOR hCursor;
   HBRUSH hbrBackground;
   LPCSTR lpszMenuName;
   LPCSTR lpszClassName;
} WNDCLASSA;

typedef struct PAINTSTRUCT {
   HDC hdc;
   BOOL fErase;
   RECT rcPaint;
} PAINTSTRUCT;

#define WM_CREATE   0x0001
#define WM_DESTROY  0x0002
#define WM_PAINT    0x000F
#define WM_CLOSE    0x0010
#define WM_QUIT     0x0012
#define WM_TIMER    0x0113

#define CS_VREDRAW  0x0001
#define CS_HREDRAW  0x0002

#define WS_OVERLAPPED   0x00000000u   /* the other WS_ styles are in win_types.h */

#define SW_SHOW 5

#define MAKEINTRESOURCEA(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW       MAKEINTRESOURCEA(32512)

/* RegisterClassA:
 *  Records a window class by name; 0 when the table is full or the class
 *  has no name or procedure.
 */
ATOM RegisterClassA(const WNDCLASSA *wc);

/* LoadIconA, LoadCursorA:
 *  The system's application icon and arrow cursor (instance NULL only).
 */
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

/* GetDesktopWindow:
 *  The root window of the display; 0 when no display can be opened.
 */
HWND GetDesktopWindow(void);

/* GetClientRect:
 *  (0, 0, width, height) of the window. FALSE, with *rect zeroed, when there
 *  is no display or no such window.
 */
BOOL GetClientRect(HWND window, RECT *rect);

/* CreateWindowExA:
 *  Creates a window of a registered class at (x, y) of parent, w x h pixels,
 *  unmapped, with nothing erased before paints. Without parent (0) it is a
 *  top-level window titled title that the user can close (WM_CLOSE).
 *  WM_CREATE reaches the class's procedure before this returns; a result of
 *  -1 destroys the window again. 0 when the window cannot be created (no
 *  display, unknown class, parent that names no window).
 */
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style,
                     int x, int y, int w, int h, HWND parent, HMENU menu,
                     HINSTANCE instance, void *param);

/* DestroyWindow:
 *  Destroys the window; WM_DESTROY follows through the message loop.
 */
BOOL DestroyWindow(HWND window);

/* ShowWindow:
 *  Maps the window (any show command other than 0). Returns whether it was
 *  visible before.
 */
BOOL ShowWindow(HWND window, int command);

/* UpdateWindow:
 *  Sends WM_PAINT straight to the procedure when the window needs painting,
 *  as a new window always does.
 */
BOOL UpdateWindow(HWND window);

/* InvalidateRect:
 *  Marks the whole window (the rectangle is ignored) as needing a paint;
 *  repeated requests make one WM_PAINT. Nothing is ever erased.
 */
BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase);

/* BeginPaint, EndPaint:
 *  The window's drawing state for one paint; BeginPaint marks the window
 *  painted, EndPaint sends what was drawn to the server.
 */
HDC BeginPaint(HWND window, PAINTSTRUCT *ps);
BOOL EndPaint(HWND window, const PAINTSTRUCT *ps);

/* SetTimer, KillTimer:
 *  A WM_TIMER with wParam id to the window about every period ms (at least
 *  1) until killed; setting an existing id restarts it. No timer procedures.
 *  A timer never queues more than one tick.
 */
uintptr_t SetTimer(HWND window, uintptr_t id, UINT period, TIMERPROC proc);
BOOL KillTimer(HWND window, uintptr_t id);

/* GetMessageA:
 *  Waits for the next message of this thread (window and range filters are
 *  not supported and must be 0): posted ones first, then quit, paint and
 *  timer. Sleeps on the X connection until an event or the next timer is
 *  due. Returns 0 with the quit code in wParam after PostQuitMessage. When
 *  the connection to the display is lost, every window gets WM_DESTROY.
 */
BOOL GetMessageA(MSG *msg, HWND window, UINT first, UINT last);

/* TranslateMessage:
 *  No keyboard messages exist; always FALSE.
 */
BOOL TranslateMessage(const MSG *msg);

/* DispatchMessageA:
 *  Calls the procedure of msg->hwnd and returns its result; 0 when the
 *  window is gone. A window's record is released after its WM_DESTROY.
 */
LRESULT DispatchMessageA(const MSG *msg);

/* SendMessageA:
 *  Calls the window's procedure directly.
 */
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/* DefWindowProcA:
 *  WM_PAINT validates the window, WM_CLOSE destroys it; anything else 0.
 */
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/* PostQuitMessage:
 *  Makes GetMessageA return 0 with code as wParam once the posted
 *  messages before it have been taken.
 */
void PostQuitMessage(int code);

#endif
