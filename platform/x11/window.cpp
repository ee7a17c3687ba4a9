/* Windows, messages and timers over Xlib. All state is module-level: a
 * small table of classes, one of windows, one of timers and a queue of
 * posted messages.
 */
#include "platform/winapi.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <stdio.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

// These limits cap the tables: when a table is full, RegisterClassA, CreateWindowExA and SetTimer
// return 0, and post_message drops the new message.
#define MAX_CLASSES  8
#define MAX_WINDOWS  16
#define MAX_TIMERS   16
#define MAX_POSTED   64
#define X_ID_MAX     0xFFFFFFFFUL   /* an X id is 32 bits on the wire */
// snprintf copies a class name into this many bytes, so a registered name keeps at most 63
// characters.
#define CLASS_NAME_SIZE 64

// The stored copy of the class has lpszClassName pointing at name, so the caller's string need not
// outlive registration.
struct class_entry {
   int used;
   char name[CLASS_NAME_SIZE];
   WNDCLASSA wc;
};

// A slot stays used after destroyed is set, until DispatchMessageA has handed WM_DESTROY to the
// procedure, so find_window still finds the window in between.
struct window_entry {
   int used;
   HWND hwnd;
   WNDPROC proc;
   int mapped;
   // Set at creation, on Expose and by InvalidateRect; only BeginPaint and mark_destroyed clear
   // it.
   int needs_paint;
   int destroyed;          /* gone on the server; WM_DESTROY posted */
   // Opened in CreateWindowExA and closed in release_window; BeginPaint hands out its address as
   // the HDC.
   struct hdc_state dc;
};

// A timer is keyed by window and id; due_ms is on the now_ms clock.
struct timer_entry {
   int used;
   HWND hwnd;
   uintptr_t id;
   int64_t period_ms;
   int64_t due_ms;
};

static class_entry classes[MAX_CLASSES];
static window_entry windows[MAX_WINDOWS];
static timer_entry timers[MAX_TIMERS];
// A ring buffer: posted_head is the oldest message and posted_count messages follow it, wrapping
// modulo MAX_POSTED.
static MSG posted[MAX_POSTED];
static int posted_head, posted_count;
// Set by PostQuitMessage; GetMessageA reports it only once the posted queue is empty, then clears
// it.
static int quit_pending;
static WPARAM quit_code;
// Keeps the connection-lost sweep in pump_events to a single run.
static int lost_handled;
static Cursor arrow_cursor;
// Only their addresses are used, as distinct non-null icon and cursor handles.
static int application_icon, arrow_token;

// The monotonic clock keeps timers steady when the wall clock is changed; 2 s and 5,000,000 ns
// give 2005.
static int64_t now_ms(void)
{
   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// A destroyed window whose WM_DESTROY has not yet been dispatched is still found here.
static window_entry *find_window(HWND hwnd)
{
   for (int i = 0; i < MAX_WINDOWS; i++)
      if (windows[i].used && windows[i].hwnd == hwnd)
         return &windows[i];
   return NULL;
}

static void post_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
   if (posted_count == MAX_POSTED)
      return;
   // With posted_head 62 and posted_count 3, the new message goes to slot (62 + 3) % 64 = 1.
   MSG *m = &posted[(posted_head + posted_count) % MAX_POSTED];
   memset(m, 0, sizeof(*m));
   m->hwnd = hwnd;
   m->message = message;
   m->wParam = wparam;
   m->lParam = lparam;
   m->time = (DWORD)now_ms();
   posted_count++;
}

/* release_window:
 *  Forgets a window after its end: its timers, drawing state and slot.
 */
static void release_window(window_entry *w)
{
   // Dropping the window's timers keeps GetMessageA from producing WM_TIMER for a handle whose
   // slot is gone.
   for (int i = 0; i < MAX_TIMERS; i++)
      if (timers[i].used && timers[i].hwnd == w->hwnd)
         timers[i].used = 0;
   x11_dc_close(&w->dc);
   // Zeroing clears used, so CreateWindowExA can reuse the slot.
   memset(w, 0, sizeof(*w));
}

/* mark_destroyed:
 *  The window no longer exists on the server: WM_DESTROY goes out once.
 */
static void mark_destroyed(window_entry *w)
{
   // DestroyNotify, the connection-lost sweep and DestroyWindow without a display can each reach
   // here for the same window.
   if (w->destroyed)
      return;
   w->destroyed = 1;
   // Without this, GetMessageA could still hand out WM_PAINT for a window that is gone.
   w->needs_paint = 0;
   post_message(w->hwnd, WM_DESTROY, 0, 0);
}

ATOM RegisterClassA(const WNDCLASSA *wc)
{
   if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
      return 0;
   // A second registration of a name returns 0 and leaves the first one as it was.
   for (int i = 0; i < MAX_CLASSES; i++)
      if (classes[i].used && strcmp(classes[i].name, wc->lpszClassName) == 0)
         return 0;   /* already registered */
   for (int i = 0; i < MAX_CLASSES; i++) {
      if (!classes[i].used) {
         classes[i].used = 1;
         snprintf(classes[i].name, sizeof(classes[i].name), "%s", wc->lpszClassName);
         classes[i].wc = *wc;
         classes[i].wc.lpszClassName = classes[i].name;
         // The atom is 0xC000 plus the slot index, so the third slot gives 0xC002; it is never 0,
         // which marks failure.
         return (ATOM)(0xC000 + i);
      }
   }
   return 0;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
   // The name is compared as a pointer to the IDI_APPLICATION value, so any other name, or any
   // instance, gives NULL.
   return (!instance && name == IDI_APPLICATION) ? (HICON)&application_icon : NULL;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
   return (!instance && name == IDC_ARROW) ? (HCURSOR)&arrow_token : NULL;
}

HWND GetDesktopWindow(void)
{
   Display *d = x11_display();
   return d ? (HWND)DefaultRootWindow(d) : 0;
}

BOOL GetClientRect(HWND window, RECT *rect)
{
   Display *d = x11_display();
   XWindowAttributes attr;
   int ok = 0;

   // Zeroing first means every FALSE return leaves (0, 0, 0, 0).
   memset(rect, 0, sizeof(*rect));
   // HWND is an unsigned long, so on a platform where that is 64 bits a larger value cannot be an
   // X id.
   if (!d || !window || window > X_ID_MAX)
      return FALSE;
   x11_trap_errors();
   ok = XGetWindowAttributes(d, (Window)window, &attr);
   // An X error caught by the trap and a failed request both give FALSE.
   if (x11_untrap_errors() || !ok)
      return FALSE;
   rect->right = attr.width;
   rect->bottom = attr.height;
   return TRUE;
}

/* set_top_level_properties:
 *  Title, fixed size and the close protocol of a window without parent.
 */
static void set_top_level_properties(Display *d, Window win, LPCSTR title, int w, int h)
{
   // With WM_DELETE_WINDOW in the protocols, the window manager sends a ClientMessage to close the
   // window, which handle_event turns into WM_CLOSE.
   Atom delete_atom = XInternAtom(d, "WM_DELETE_WINDOW", False);
   XSizeHints *hints = XAllocSizeHints();

   XStoreName(d, win, title ? title : "");
   XSetWMProtocols(d, win, &delete_atom, 1);
   if (hints) {
      // Equal minimum and maximum ask the window manager to keep the window at w x h.
      hints->flags = PMinSize | PMaxSize;
      hints->min_width = hints->max_width = w;
      hints->min_height = hints->max_height = h;
      XSetWMNormalHints(d, win, hints);
      XFree(hints);
   }
}

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR title, DWORD style,
                     int x, int y, int w, int h, HWND parent, HMENU,
                     HINSTANCE, void *)
{
   Display *d = x11_display();
   class_entry *cls = NULL;
   window_entry *rec = NULL;
   XSetWindowAttributes attr;
   unsigned long mask = CWBackPixmap | CWEventMask;
   Window win;

   if (!d || !class_name || w <= 0 || h <= 0)
      return 0;
   if ((style & WS_CHILD) && !parent)
      return 0;
   if (parent > X_ID_MAX)      /* would name another window once cut */
      return 0;
   // RegisterClassA keeps names unique, so at most one entry matches.
   for (int i = 0; i < MAX_CLASSES; i++)
      if (classes[i].used && strcmp(classes[i].name, class_name) == 0)
         cls = &classes[i];
   for (int i = 0; i < MAX_WINDOWS && !rec; i++)
      if (!windows[i].used)
         rec = &windows[i];
   if (!cls || !rec)
      return 0;

   memset(&attr, 0, sizeof(attr));
   attr.background_pixmap = None;   /* nothing is erased before a paint */
   attr.event_mask = ExposureMask | StructureNotifyMask;
   // Any non-null class cursor gets the same left-pointer arrow, created once and shared by every
   // such window.
   if (cls->wc.hCursor) {
      if (!arrow_cursor)
         arrow_cursor = XCreateFontCursor(d, XC_left_ptr);
      attr.cursor = arrow_cursor;
      mask |= CWCursor;
   }

   // The trap spans creation and the top-level properties; an error in either returns 0 before rec
   // is filled, so the slot stays free.
   x11_trap_errors();
   win = XCreateWindow(d, parent ? (Window)parent : DefaultRootWindow(d), x, y,
                       (unsigned)w, (unsigned)h, 0, CopyFromParent, InputOutput,
                       CopyFromParent, mask, &attr);
   if (!parent)
      set_top_level_properties(d, win, title, w, h);
   if (x11_untrap_errors())
      return 0;

   // The record is complete before WM_CREATE, so the procedure can already use the handle with
   // calls that look it up, such as SetTimer.
   memset(rec, 0, sizeof(*rec));
   rec->used = 1;
   rec->hwnd = (HWND)win;
   rec->proc = cls->wc.lpfnWndProc;
   // A new window starts dirty, so UpdateWindow or the next GetMessageA paints it.
   rec->needs_paint = 1;
   x11_dc_open(&rec->dc, d, win);

   // On -1 the record is released at once, so the procedure gets no WM_DESTROY for it.
   if (rec->proc((HWND)win, WM_CREATE, 0, 0) == -1) {
      XDestroyWindow(d, win);
      XFlush(d);
      release_window(rec);
      return 0;
   }
   return (HWND)win;
}

// With a display this only asks the server; WM_DESTROY is posted when pump_events reads the
// DestroyNotify. A second call once destroyed is set returns FALSE.
BOOL DestroyWindow(HWND window)
{
   window_entry *w = find_window(window);
   Display *d = x11_display();

   if (!w || w->destroyed)
      return FALSE;
   if (d) {
      XDestroyWindow(d, (Window)window);
      XFlush(d);
   }
   else {
      mark_destroyed(w);
   }
   return TRUE;
}

// Only maps; a command of 0 does nothing, and mapped is never cleared here.
BOOL ShowWindow(HWND window, int command)
{
   window_entry *w = find_window(window);
   Display *d = x11_display();
   BOOL was = w ? w->mapped : FALSE;

   if (!w || w->destroyed || !d || !command)
      return was;
   XMapWindow(d, (Window)window);
   XFlush(d);
   w->mapped = 1;
   return was;
}

BOOL UpdateWindow(HWND window)
{
   window_entry *w = find_window(window);

   if (!w)
      return FALSE;
   // The flag is left to the procedure: unless it calls BeginPaint, directly or through
   // DefWindowProcA, GetMessageA will deliver WM_PAINT as well.
   if (w->needs_paint && !w->destroyed)
      w->proc(window, WM_PAINT, 0, 0);
   return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT *, BOOL)
{
   window_entry *w = find_window(window);

   if (!w || w->destroyed)
      return FALSE;
   w->needs_paint = 1;
   return TRUE;
}

// needs_paint is cleared even on the NULL returns for a destroyed window or a drawing state
// without a display; rcPaint covers the whole image, or is empty without one.
HDC BeginPaint(HWND window, PAINTSTRUCT *ps)
{
   window_entry *w = find_window(window);

   memset(ps, 0, sizeof(*ps));
   if (!w)
      return NULL;
   w->needs_paint = 0;
   if (!w->dc.display || w->destroyed)
      return NULL;
   ps->hdc = &w->dc;
   ps->rcPaint.right = w->dc.image ? w->dc.image->width : 0;
   ps->rcPaint.bottom = w->dc.image ? w->dc.image->height : 0;
   return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT *ps)
{
   Display *d = x11_display();

   // A NULL hdc, as from a failed BeginPaint, means nothing was drawn to flush.
   if (d && ps && ps->hdc)
      XFlush(d);
   return TRUE;
}

// A period of 0 becomes 1 ms and a timer procedure is refused. SetTimer(w, 0, 50, NULL) returns 1,
// yet the timer is stored under id 0, so WM_TIMER carries wParam 0 and KillTimer(w, 0) stops it.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT period, TIMERPROC proc)
{
   timer_entry *t = NULL;
   int64_t ms = period ? period : 1;

   if (proc || !find_window(window))
      return 0;
   // Reusing the entry of an existing window and id restarts it, and keeps each key in one entry
   // for KillTimer.
   for (int i = 0; i < MAX_TIMERS && !t; i++)
      if (timers[i].used && timers[i].hwnd == window && timers[i].id == id)
         t = &timers[i];
   for (int i = 0; i < MAX_TIMERS && !t; i++)
      if (!timers[i].used)
         t = &timers[i];
   if (!t)
      return 0;
   t->used = 1;
   t->hwnd = window;
   t->id = id;
   t->period_ms = ms;
   t->due_ms = now_ms() + ms;
   return id ? id : 1;
}

BOOL KillTimer(HWND window, uintptr_t id)
{
   for (int i = 0; i < MAX_TIMERS; i++) {
      if (timers[i].used && timers[i].hwnd == window && timers[i].id == id) {
         timers[i].used = 0;
         return TRUE;
      }
   }
   return FALSE;
}

/* handle_event:
 *  One X event into the message state.
 */
static void handle_event(Display *d, const XEvent *ev)
{
   window_entry *w;

   switch (ev->type) {
      case Expose:
         // Any Expose marks the whole window; the exposed area and count are not used.
         w = find_window(ev->xexpose.window);
         if (w && !w->destroyed)
            w->needs_paint = 1;
         break;
      case DestroyNotify:
         // Only a notification reported on the destroyed window itself is taken.
         if (ev->xdestroywindow.event == ev->xdestroywindow.window) {
            w = find_window(ev->xdestroywindow.window);
            if (w)
               mark_destroyed(w);
         }
         break;
      case ClientMessage:
         w = find_window(ev->xclient.window);
         // The message must be a 32-bit WM_PROTOCOLS message naming WM_DELETE_WINDOW; WM_CLOSE is
         // posted, so it reaches the procedure through GetMessageA and DispatchMessageA.
         if (w && !w->destroyed && ev->xclient.format == 32 &&
             ev->xclient.message_type == XInternAtom(d, "WM_PROTOCOLS", False) &&
             (Atom)ev->xclient.data.l[0] == XInternAtom(d, "WM_DELETE_WINDOW", False))
            post_message(w->hwnd, WM_CLOSE, 0, 0);
         break;
      default:
         break;
   }
}

/* pump_events:
 *  Takes every event the server has sent, without waiting. When the
 *  connection is found lost, every window ends once.
 */
static void pump_events(Display *d)
{
   // QueuedAfterReading reads what the socket already holds without blocking; the loop stops as
   // soon as the connection is seen lost.
   while (d && !x11_connection_lost() && XEventsQueued(d, QueuedAfterReading) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      handle_event(d, &ev);
   }
   // Every live window gets WM_DESTROY through the posted queue; lost_handled is never reset.
   if (x11_connection_lost() && !lost_handled) {
      lost_handled = 1;
      for (int i = 0; i < MAX_WINDOWS; i++)
         if (windows[i].used)
            mark_destroyed(&windows[i]);
   }
}

BOOL GetMessageA(MSG *msg, HWND, UINT, UINT)
{
   for (;;) {
      Display *d = x11_display();
      int64_t now, next_due = -1;

      pump_events(d);
      memset(msg, 0, sizeof(*msg));
      msg->time = (DWORD)now_ms();

      // Posted messages, WM_DESTROY and WM_CLOSE among them, come before anything else.
      if (posted_count) {
         *msg = posted[posted_head];
         posted_head = (posted_head + 1) % MAX_POSTED;
         posted_count--;
         return TRUE;
      }
      if (quit_pending) {
         quit_pending = 0;
         msg->message = WM_QUIT;
         msg->wParam = quit_code;
         return FALSE;
      }
      // One WM_PAINT per call, taking the first dirty window in slot order.
      for (int i = 0; i < MAX_WINDOWS; i++) {
         if (windows[i].used && windows[i].needs_paint && !windows[i].destroyed) {
            msg->hwnd = windows[i].hwnd;
            msg->message = WM_PAINT;
            return TRUE;
         }
      }
      now = now_ms();
      // Only the first due timer in slot order fires per call. With period 100, due 1000 and now
      // 1250, the next due is 1350: one tick, not three.
      for (int i = 0; i < MAX_TIMERS; i++) {
         timer_entry *t = &timers[i];
         if (!t->used)
            continue;
         if (t->due_ms <= now) {
            t->due_ms = now + t->period_ms;   /* one tick at most, no backlog */
            msg->hwnd = t->hwnd;
            msg->message = WM_TIMER;
            msg->wParam = t->id;
            return TRUE;
         }
         // next_due ends as the earliest timer not yet due, or -1 when there is none.
         if (next_due < 0 || t->due_ms < next_due)
            next_due = t->due_ms;
      }

      /* Nothing to hand out: sleep until the server speaks or a timer is due. */
      int timeout = (next_due < 0) ? -1 : (int)(next_due - now);
      // The flush sends pending requests before sleeping; poll runs only when Xlib has no queued
      // events, since those are already off the socket and would not wake it. A timeout of -1
      // waits with no limit.
      if (d) {
         struct pollfd pfd = { ConnectionNumber(d), POLLIN, 0 };
         XFlush(d);
         if (XEventsQueued(d, QueuedAlready) == 0 && !x11_connection_lost())
            poll(&pfd, 1, timeout);
      }
      else if (timeout >= 0) {
         // Without a display only the next timer can wake the loop.
         poll(NULL, 0, timeout);
      }
      else {
         /* No connection and nothing that could ever arrive. */
         msg->message = WM_QUIT;
         // wParam stays 0 here, as the message was zeroed above.
         return FALSE;
      }
   }
}

BOOL TranslateMessage(const MSG *)
{
   // No keyboard messages exist here, so there is nothing to translate.
   return FALSE;
}

LRESULT DispatchMessageA(const MSG *msg)
{
   window_entry *w = find_window(msg->hwnd);
   LRESULT result;

   if (!w)
      return 0;
   result = w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
   // WM_DESTROY is handled before the release, so the procedure can still use the handle; the
   // checks confirm the slot still holds this destroyed window.
   if (msg->message == WM_DESTROY && w->used && w->destroyed && w->hwnd == msg->hwnd)
      release_window(w);
   return result;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   window_entry *w = find_window(window);
   // The call bypasses the queue; an unknown window gives 0.
   return w ? w->proc(window, message, wparam, lparam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
   PAINTSTRUCT ps;

   switch (message) {
      case WM_PAINT:
         // BeginPaint clears needs_paint, which stops GetMessageA from repeating WM_PAINT.
         BeginPaint(window, &ps);
         EndPaint(window, &ps);
         return 0;
      case WM_CLOSE:
         DestroyWindow(window);
         return 0;
      default:
         return 0;
   }
}

void PostQuitMessage(int code)
{
   // A later call replaces the code; GetMessageA still reports a single WM_QUIT.
   quit_pending = 1;
   quit_code = (WPARAM)code;
}
