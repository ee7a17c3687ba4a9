/* The seam between the program and its platform: the Win32 subset the
 * program is written against, and a few small services of its own.
 *
 * On Windows the subset is the system's own (<windows.h> through Allegro's
 * <winalleg.h>, which must follow <allegro.h>). Elsewhere the platform
 * folder the build picks (platform/x11) implements exactly the names
 * declared below, with the behaviour the program relies on; only the
 * messages, styles and flags the program uses exist. app/, settings/ and
 * resources/ include this header and Allegro, nothing of the platform.
 */
#ifndef LUMIDAISY_WINAPI_H
#define LUMIDAISY_WINAPI_H

#include <allegro.h>

#ifdef _WIN32
#include <winalleg.h>
#else

#include <stdint.h>

/* ---- Types ---- */

typedef int BOOL;                  /* truth value: TRUE or FALSE */
typedef unsigned int UINT;         /* message numbers, timer periods */
typedef uint32_t DWORD;            /* styles, error codes, times */
typedef uint16_t WORD;             /* the halves of a WPARAM */
typedef uintptr_t WPARAM;          /* first message parameter */
typedef intptr_t LPARAM;           /* second message parameter */
typedef intptr_t LRESULT;          /* a window procedure's result */
typedef intptr_t INT_PTR;          /* a dialog procedure's result */
typedef void *HANDLE;              /* a kernel object (the mutex) */
typedef void *HINSTANCE;           /* the program instance */
typedef unsigned long HWND;        /* a window: an X window id here; 0 is none */
typedef const char *LPCSTR;        /* a text, or an integer resource id */
typedef uint16_t ATOM;             /* a registered window class */
typedef struct hdc_state *HDC;     /* a window's drawing state during a paint */
typedef void *HICON;               /* an icon (only the system's default) */
typedef void *HCURSOR;             /* a cursor (only the system's arrow) */
typedef void *HBRUSH;              /* a background brush (only none) */
typedef void *HMENU;               /* a menu (only none) */
struct bitmap_resource;
typedef const bitmap_resource *HBITMAP;   /* a compiled-in picture; NULL is none */

/* A window procedure; a dialog procedure; a timer procedure (never called). */
typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
typedef void (*TIMERPROC)(HWND window, UINT message, uintptr_t id, DWORD time);

/* A rectangle in pixels, right and bottom exclusive. */
typedef struct RECT {
   long left, top, right, bottom;
} RECT;

/* A point in pixels. */
typedef struct POINT {
   long x, y;
} POINT;

/* One message taken from the queue. */
typedef struct MSG {
   HWND hwnd;
   UINT message;
   WPARAM wParam;
   LPARAM lParam;
   DWORD time;
   POINT pt;
} MSG;

/* A window class: its procedure and name (the rest is accepted and kept). */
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

/* What BeginPaint hands out: the drawing state and the area to paint. */
typedef struct PAINTSTRUCT {
   HDC hdc;
   BOOL fErase;
   RECT rcPaint;
} PAINTSTRUCT;

/* ---- Constants and macros ---- */

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))           /* low 16 bits */
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))   /* high 16 bits */
#define MAKEWPARAM(lo, hi) ((WPARAM)(((uint32_t)(WORD)(lo)) | (((uint32_t)(WORD)(hi)) << 16)))  /* two halves */
#define MAKEINTRESOURCEA(i) ((LPCSTR)(uintptr_t)(WORD)(i))      /* integer resource id as a name */
#define IS_INTRESOURCE(r) ((((uintptr_t)(r)) >> 16) == 0)       /* name is an integer id */

#define ERROR_ALREADY_EXISTS 183   /* CreateMutexA met another holder */

#define WS_OVERLAPPED      0x00000000u   /* top-level window */
#define WS_POPUP           0x80000000u   /* pop-up window (dialogs) */
#define WS_CHILD           0x40000000u   /* child of its parent */
#define WS_VISIBLE         0x10000000u   /* shown at once */
#define WS_CAPTION         0x00C00000u   /* title bar */
#define WS_BORDER          0x00800000u   /* one-pixel border */
#define WS_VSCROLL         0x00200000u   /* vertical scroll bar (drop-down list) */
#define WS_SYSMENU         0x00080000u   /* close button */
#define WS_GROUP           0x00020000u   /* first control of a group */
#define WS_TABSTOP         0x00010000u   /* reached by Tab */
#define DS_SETFONT         0x40u         /* the template names its font */
#define DS_MODALFRAME      0x80u         /* dialog frame */

#define BS_PUSHBUTTON      0x0u    /* push button */
#define BS_DEFPUSHBUTTON   0x1u    /* default push button (Enter) */
#define BS_GROUPBOX        0x7u    /* group frame with a title */
#define BS_AUTORADIOBUTTON 0x9u    /* radio button that checks itself */
#define BS_TYPEMASK        0xFu    /* the button kind bits */
#define SS_CENTER          0x1u    /* centred text */
#define SS_BITMAP          0xEu    /* picture */
#define SS_TYPEMASK        0x1Fu   /* the static kind bits */
#define CBS_DROPDOWNLIST   0x3u    /* drop-down list without edit field */

#define CS_VREDRAW         0x0001  /* repaint whole on height change */
#define CS_HREDRAW         0x0002  /* repaint whole on width change */
#define SW_SHOW            5       /* ShowWindow: show */
#define IDI_APPLICATION    MAKEINTRESOURCEA(32512)   /* the default icon */
#define IDC_ARROW          MAKEINTRESOURCEA(32512)   /* the arrow cursor */

#define WM_CREATE          0x0001  /* window being created */
#define WM_DESTROY         0x0002  /* window destroyed */
#define WM_PAINT           0x000F  /* window needs painting */
#define WM_CLOSE           0x0010  /* user asked to close */
#define WM_QUIT            0x0012  /* the message loop ends */
#define WM_INITDIALOG      0x0110  /* dialog about to be shown */
#define WM_COMMAND         0x0111  /* control notification: id, code */
#define WM_TIMER           0x0113  /* timer tick: wParam is the id */
#define BM_GETCHECK        0x00F0  /* button: check state */
#define BM_SETCHECK        0x00F1  /* button: set check state */
#define STM_SETIMAGE       0x0172  /* static: show a picture */
#define CB_ADDSTRING       0x0143  /* list: append an item */
#define CB_GETCURSEL       0x0147  /* list: selected item */
#define CB_SETCURSEL       0x014E  /* list: select an item */
#define CB_ERR             (-1)    /* list: no such item */
#define BN_CLICKED         0       /* button clicked */
#define CBN_SELCHANGE      1       /* list selection changed */
#define BST_UNCHECKED      0       /* button unchecked */
#define BST_CHECKED        1       /* button checked */
#define IMAGE_BITMAP       0       /* STM_SETIMAGE: a bitmap */
#define IDOK               1       /* the OK button and result */
#define IDCANCEL           2       /* the Cancel button and result */

/* ---- Kernel ---- */

/* CreateMutexA: takes this user's lock called name (always owned on success);
 * when another process holds it, a handle that owns nothing and GetLastError
 * says ERROR_ALREADY_EXISTS. NULL when no lock can be made. */
HANDLE CreateMutexA(void *attributes, BOOL initial_owner, LPCSTR name);

/* GetLastError: ERROR_ALREADY_EXISTS after CreateMutexA met a holder, else 0. */
DWORD GetLastError(void);

/* ReleaseMutex: gives the lock up; TRUE when the handle owned it. */
BOOL ReleaseMutex(HANDLE mutex);

/* CreateDirectoryA: creates the last level of path (mode 0777 less the umask);
 * non-zero on success, 0 when it exists or cannot be made. */
BOOL CreateDirectoryA(LPCSTR path, void *security);

/* ---- Windows, messages, timers, painting ---- */

/* GetActiveWindow: the process's active window; a new process has none (0). */
HWND GetActiveWindow(void);

/* GetDesktopWindow: the root window of the display; 0 without a display. */
HWND GetDesktopWindow(void);

/* RegisterClassA: records a window class by name; 0 when the table is full or
 * the class has no name or procedure. */
ATOM RegisterClassA(const WNDCLASSA *wc);

/* LoadIconA, LoadCursorA: the default icon and arrow cursor (instance NULL). */
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

/* GetClientRect: (0, 0, width, height) of the window; FALSE, zeroed, when
 * there is no display or no such window. */
BOOL GetClientRect(HWND window, RECT *rect);

/* CreateWindowExA: an unmapped window of a registered class at (x, y) of
 * parent, w x h; without parent a top-level window titled title that the user
 * can close. WM_CREATE arrives before it returns (-1 there destroys it); 0 on
 * failure (no display, unknown class, parent that names no window). */
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style,
                     int x, int y, int w, int h, HWND parent, HMENU menu,
                     HINSTANCE instance, void *param);

/* DestroyWindow: destroys the window; WM_DESTROY follows through the loop. */
BOOL DestroyWindow(HWND window);

/* ShowWindow: maps the window (any command but 0); whether it was visible. */
BOOL ShowWindow(HWND window, int command);

/* UpdateWindow: sends WM_PAINT at once when the window needs painting, as a
 * new window does. */
BOOL UpdateWindow(HWND window);

/* InvalidateRect: the whole window needs a paint (rect ignored, nothing
 * erased); repeated requests make one WM_PAINT. */
BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase);

/* BeginPaint, EndPaint: the window's drawing state for one paint; BeginPaint
 * marks it painted, EndPaint sends what was drawn. */
HDC BeginPaint(HWND window, PAINTSTRUCT *ps);
BOOL EndPaint(HWND window, const PAINTSTRUCT *ps);

/* SetTimer, KillTimer: WM_TIMER with wParam id about every period ms (at least
 * 1) until killed; never more than one tick queued; no timer procedures. */
uintptr_t SetTimer(HWND window, uintptr_t id, UINT period, TIMERPROC proc);
BOOL KillTimer(HWND window, uintptr_t id);

/* GetMessageA: waits for the thread's next message (filters must be 0):
 * posted ones, then quit, paint, timer. 0, with the code in wParam, after
 * PostQuitMessage; a lost display sends every window WM_DESTROY. */
BOOL GetMessageA(MSG *msg, HWND window, UINT first, UINT last);

/* TranslateMessage: no keyboard messages exist; always FALSE. */
BOOL TranslateMessage(const MSG *msg);

/* DispatchMessageA: calls msg->hwnd's procedure; 0 when the window is gone. */
LRESULT DispatchMessageA(const MSG *msg);

/* SendMessageA: calls the window's procedure directly. */
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/* DefWindowProcA: WM_PAINT validates the window, WM_CLOSE destroys it; else 0. */
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/* PostQuitMessage: GetMessageA returns 0 with code once earlier posts are taken. */
void PostQuitMessage(int code);

/* ---- Allegro's GDI helpers (Allegro's own on Windows) ---- */

/* set_gdi_color_format: lays out true-colour pixels as the window system does
 * (red, green, blue from the high bits down); call before creating bitmaps. */
void set_gdi_color_format(void);

/* set_palette_to_hdc: realises pal (0..63, bytes read as signed and clamped)
 * on the device. */
void set_palette_to_hdc(HDC dc, const RGB *pal);

/* draw_to_hdc: the whole of bmp at (x, y) of the window; 8-bit indices go
 * through the current palette, scaled to 0..255 as the library scales them. */
void draw_to_hdc(HDC dc, BITMAP *bmp, int x, int y);

/* ---- Dialogs and bitmap resources ---- */

/* LoadBitmapA: the compiled-in picture with integer id name; NULL if none. */
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

/* DialogBoxParamA: runs template name modally (transient of parent when not
 * 0), WM_INITDIALOG with param first; EndDialog's result, or -1 when the
 * template is unknown or no window can be opened. */
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);

/* EndDialog: ends the running dialog with result once its procedure returns;
 * FALSE when dialog is not the running one. */
BOOL EndDialog(HWND dialog, INT_PTR result);

/* SendDlgItemMessageA: CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL, BM_SETCHECK or
 * STM_SETIMAGE to item id, with Windows' results; anything else gives 0. */
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);

/* ---- Compiled-in resources (a resource script's job on Windows) ---- */

/* A palette-indexed bitmap: w x h indices into palette (0-255 components). */
struct bitmap_resource {
   int id;
   int w, h;
   int bits;                          /* bits per pixel of the stored picture */
   int colors;                        /* entries in palette */
   const unsigned char (*palette)[3];
   const unsigned char *pixels;       /* one index per pixel, row by row */
};

/* Window classes of dialog items. */
enum {
   DLG_CLASS_BUTTON,
   DLG_CLASS_STATIC,
   DLG_CLASS_COMBOBOX
};

/* One control of a dialog template; position and size in dialog units. */
struct dlg_item_template {
   int window_class;
   int id;
   const char *text;
   int x, y, cx, cy;
   DWORD style;
};

/* A dialog template: caption, font, frame style, size in dialog units and
 * the controls in tab and Z order. */
struct dlg_template {
   int id;
   const char *caption;
   const char *font_name;
   int point_size;
   DWORD style;
   int x, y, cx, cy;
   int count;
   const dlg_item_template *items;
};

/* The program's resources, defined in resources/: the thumbnails, the dialog
 * templates and the window icon (XPM lines). */
extern const bitmap_resource bitmap_resources[];
extern const int bitmap_resource_count;
extern const dlg_template dialog_resources[];
extern const int dialog_resource_count;
extern const char *program_icon_xpm[];

/* ---- The program's entry ---- */

/* WinMain: defined by the program; picks and runs the mode for cmdline (the
 * arguments after the program's name, joined by single blanks, none cut) and returns
 * the process's exit code. */
int WinMain(HINSTANCE instance, HINSTANCE previous, char *cmdline, int show);

#endif /* _WIN32 */

/* ---- Services of the seam beyond Win32 ---- */

/* app_data_folder: the per-user application-data folder: $APPDATA when set
 * and not empty, else (not on Windows) $XDG_CONFIG_HOME when absolute, else
 * "$HOME/.config" (a missing fallback is made, mode 0700); NULL when none.
 * Valid until the next call. */
const char *app_data_folder(void);

/* install_timer_without_hardware: install_timer that also works for a
 * library started with SYSTEM_NONE, so that rest() really sleeps; 0 on
 * success. */
int install_timer_without_hardware(void);

/* path_entry_state: 0 when path names no entry at all, 1 when it names one
 * (file, folder or link, dangling ones too), -1 when that cannot be told. */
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

/* file_replace_begin_empty: file_replace_begin for a file that is written
 * anew: the temporary starts empty (with the file's permissions), so the
 * file need not be readable. */
int file_replace_begin_empty(const char *path, char *tmp, size_t tmp_size,
                             char *target, size_t target_size);

/* file_replace_commit: flushes tmp to the disk and renames it over target,
 * so that target is the old file or the whole new one; 0 on success, -1
 * with tmp removed and target untouched. */
int file_replace_commit(const char *tmp, const char *target);

/* file_replace_abandon: removes tmp; target stays as it was. */
void file_replace_abandon(const char *tmp);

/* file_create_new_pf: creates path for writing only when no entry of that
 * name exists (a link, even a dangling one, counts), never through a link,
 * and opens it as a packfile; NULL with *status FILE_TAKEN when the name
 * exists, FILE_FAILED on any other failure. */
#define FILE_TAKEN  -2
#define FILE_FAILED -1
PACKFILE *file_create_new_pf(const char *path, int *status);

/* file_remove: removes the file path (not a folder); 0 on success, -1
 * otherwise. */
int file_remove(const char *path);

/* get_monitor_rects: the monitors that show the screen, in screen pixels
 * (right and bottom exclusive), up to max into out; returns how many (0
 * when there is no display or it describes none). Ask before the graphics
 * mode is set: some X servers move the pointer when asked. */
int get_monitor_rects(RECT *out, int max);

/* ---- The full-screen picture over several monitors ---- */

/* span_monitors_open: where the full-screen mode would show the picture on
 * one of several monitors only (Windows), covers the whole virtual screen
 * with one borderless topmost window instead, changing no display mode, and
 * moves the n monitors (as get_monitor_rects gave them) into that window's
 * coordinates; *w, *h get its size. 0 when open; -1, nothing changed, when
 * the full-screen mode serves: fewer than two monitors, or a platform whose
 * full-screen mode covers every monitor (X11). Call after the library's
 * start, instead of setting a graphics mode. */
int span_monitors_open(RECT *monitors, int n, int *w, int *h);

/* span_monitors_show: the whole of bmp (8-bit) at (0, 0) through pal
 * (components 0..63, widened as an 8-bit mode shows them). */
void span_monitors_show(BITMAP *bmp, const RGB *pal);

/* span_monitors_cycle: the picture last shown, through a changed pal. */
void span_monitors_cycle(const RGB *pal);

/* span_monitors_pointer_moved: -1 when the window is not open; else 1 once
 * the system's pointer has left the place where it was when the window
 * first heard from the mouse, 0 before. (Without a graphics mode the
 * library's mouse position is built from relative motion and can jump by
 * itself.) */
int span_monitors_pointer_moved(void);

/* span_monitors_changed: non-zero once the display's layout has changed
 * (a monitor added, removed or moved) since span_monitors_open. */
int span_monitors_changed(void);

/* span_monitors_close: hides the window and frees the picture. */
void span_monitors_close(void);

/* pointer_place_known: whether the library's mouse_x and mouse_y say
 * where the pointer is on the graphics mode's window. Under X the window
 * learns that only when the server tells it the pointer entered; until
 * then the library reports a made-up place (the screen's centre), which a
 * reference position must not be taken from. Always true on Windows,
 * whose library counts the mouse's own motion from where it starts. */
bool pointer_place_known(void);

/* ---- Quit signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT; on Windows the
 * console's Ctrl+C, Ctrl+Break and close events) ---- */

/* hold_quit_signals: installs the handlers of install_quit_signals but holds
 * the signals back in the calling thread and the threads it starts until
 * install_quit_signals; call it before starting the graphics library, whose
 * start installs handlers of its own and whose shutdown then puts ours back.
 * The first call of either function notes the signals inherited as ignored. */
void hold_quit_signals(void);

/* install_quit_signals: the quit signals only raise the quit flag and wake
 * quit_wake_fd; one inherited as ignored stays ignored. Lets held signals
 * in. Call again after anything that installs handlers of its own. */
void install_quit_signals(void);

/* quit_requested: true once a quit signal has arrived. */
bool quit_requested(void);

/* quit_wake_fd: a descriptor that turns readable when a quit signal arrives,
 * for loops that sleep in poll; -1 before install_quit_signals. */
int quit_wake_fd(void);

/* ---- A host's window (XScreenSaver, xsecurelock), or one of our own ---- */

#define HOST_GONE     1   /* destroyed or closed, or the display lost */
#define HOST_RESIZED  2   /* size differs from what host_window_size last gave */
#define HOST_EXPOSED  4   /* part of it needs the picture again */
#define HOST_HIDDEN   8   /* unmapped or wholly covered: nothing of it can be seen */

/* host_window_attach: takes window id (0: the default screen's root) as the
 * target, watching its size and end; creates, maps and grabs nothing. 0 on
 * success, -1 without a display (always on Windows, whose hosts use /s and
 * /p), -2 when id names no window. */
int host_window_attach(unsigned long id);

/* host_window_create: a resizable top-level window of our own, w x h, titled
 * title, as the target; its close button counts as its end. 0 on success,
 * -1 without a display. */
int host_window_create(int w, int h, const char *title);

/* host_window_drawable: non-zero when the target can show the picture: an
 * InputOutput window whose visual has a sound way to the palette's colours
 * (TrueColor; StaticGray and StaticColor matched to their fixed cells;
 * DirectColor through entries it allocates; PseudoColor and GrayScale
 * through free cells of their colormap, which it takes). Otherwise 0, with
 * one line in why that names the window's class or visual. */
int host_window_drawable(char *why, int why_size);

/* host_window_size: the target's current size; clears HOST_RESIZED. */
void host_window_size(int *w, int *h);

/* host_window_events: takes the events that have arrived and, when no state
 * bit but HOST_HIDDEN and no quit signal is pending, waits for one up to
 * wait_ms (0: no wait). The HOST_* bits; HOST_EXPOSED clears by being
 * returned, HOST_GONE stays, HOST_HIDDEN holds while the window cannot be
 * seen (the window's own events tell: a parent unmapped is not seen). */
int host_window_events(int wait_ms);

/* host_window_show: the whole of bmp (8-bit) at (0, 0) through the library's
 * current palette, in the window's visual; on a writable colormap (8-bit
 * PseudoColor) the indices go up once as colour cells and the palette into
 * the cells. */
void host_window_show(BITMAP *bmp);

/* host_window_cycle: bmp through a changed current palette: on a colormap
 * only the cells are stored, otherwise the picture is put again. */
void host_window_cycle(BITMAP *bmp);

/* host_window_close: releases the drawing state; destroys our own window. */
void host_window_close(void);

/* ---- Full-screen surfaces on a Wayland compositor (platform/wayland; on
 * Windows and without libwayland-client no compositor is ever there) ---- */

#define OUTPUTS_MAX      64   /* outputs served at once */
#define OUTPUTS_GONE     1    /* the compositor went away */
#define OUTPUTS_INPUT    2    /* a key or button press, scroll, pointer movement */
#define OUTPUTS_CHANGED  4    /* an output came, went or changed size */
#define OUTPUTS_CLOSED   8    /* the compositor asked the surfaces to close */

/* wayland_display_live: non-zero when $WAYLAND_DISPLAY is set, not empty,
 * and a compositor answers there. */
int wayland_display_live(void);

/* outputs_open: connects to the compositor and covers every output, now
 * and later, with a surface of its own: a layer-shell overlay that takes
 * the keyboard where the compositor offers one, else a fullscreen
 * toplevel. 0 on success; -1 (nothing kept) without a compositor, shared
 * memory or a shell. */
int outputs_open(void);

/* outputs_events: takes the events that have arrived and, when no state
 * bit and no quit signal is pending, waits for one up to wait_ms (0: no
 * wait). The OUTPUTS_* bits; OUTPUTS_CHANGED clears by being returned, the
 * others stay. */
int outputs_events(int wait_ms);

/* outputs_list: the outputs whose surface has a size: their ids, and their
 * places in pixels (the layout's place times the output's integer scale;
 * the size of the surface's buffers, which is the output's own pixels),
 * up to max; an output refused as too large is not listed. Returns how
 * many. */
int outputs_list(int *ids, RECT *places, int max);

/* output_show: the whole of the 8-bit bmp (the surface's size) through pal
 * (0..63, bytes read as signed and clamped) on output id. Skipped (0) while
 * the compositor has not yet shown the previous picture or holds all the
 * output's buffers, or when bmp is not the surface's size; 1 when shown. */
int output_show(int id, BITMAP *bmp, const RGB *pal);

/* outputs_f12_held: non-zero while F12 is down on the seat's keyboard; from
 * the first input that ends the run on, its state at that moment. */
int outputs_f12_held(void);

/* outputs_close: removes every surface and disconnects. */
void outputs_close(void);

/* PATH_SEPARATOR: what joins a folder and a name in the program's paths. */
#ifdef _WIN32
#define PATH_SEPARATOR "\\"
#else
#define PATH_SEPARATOR "/"
#endif

#endif
