/* The Win32 subset the program and the settings dialog are written
 * against.
 *
 * On Windows the subset is the system's own (<windows.h> through Allegro's
 * <winalleg.h>, which must follow <allegro.h>). Elsewhere the platform
 * folder the build picks (platform/x11) implements exactly the names
 * declared below, with the behaviour the program relies on; only the
 * messages, styles and flags the program uses exist. The program's other
 * seams (system services, signals, monitors, presenters, the conversion)
 * have headers of their own beside this one; app/, settings/ and
 * resources/ include those and Allegro, nothing else of the platform.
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
typedef unsigned int UINT;         /* message numbers */
typedef uint32_t DWORD;            /* styles, error codes, times */
typedef uint16_t WORD;             /* the halves of a WPARAM */
typedef uintptr_t WPARAM;          /* first message parameter */
typedef intptr_t LPARAM;           /* second message parameter */
typedef intptr_t LRESULT;          /* a message's result */
typedef intptr_t INT_PTR;          /* a dialog procedure's result */
typedef void *HANDLE;              /* a kernel object (the mutex) */
typedef void *HINSTANCE;           /* the program instance */
typedef unsigned long HWND;        /* a window: an X window id here; 0 is none */
typedef const char *LPCSTR;        /* a text, or an integer resource id */
struct bitmap_resource;
typedef const bitmap_resource *HBITMAP;   /* a compiled-in picture; NULL is none */

/* A dialog procedure. */
typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

/* A rectangle in pixels, right and bottom exclusive. */
typedef struct RECT {
   long left, top, right, bottom;
} RECT;

/* ---- Constants and macros ---- */

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))           /* low 16 bits */
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))   /* high 16 bits */
#define MAKEWPARAM(lo, hi) ((WPARAM)(((uint32_t)(WORD)(lo)) | (((uint32_t)(WORD)(hi)) << 16)))  /* two halves */
#define MAKEINTRESOURCEA(i) ((LPCSTR)(uintptr_t)(WORD)(i))      /* integer resource id as a name */
#define IS_INTRESOURCE(r) ((((uintptr_t)(r)) >> 16) == 0)       /* name is an integer id */

#define ERROR_ALREADY_EXISTS 183   /* CreateMutexA met another holder */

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
#define BS_AUTOCHECKBOX    0x3u    /* check box that toggles itself */
#define BS_GROUPBOX        0x7u    /* group frame with a title */
#define BS_AUTORADIOBUTTON 0x9u    /* radio button that checks itself */
#define BS_TYPEMASK        0xFu    /* the button kind bits */
#define SS_CENTER          0x1u    /* centred text */
#define SS_BITMAP          0xEu    /* picture */
#define SS_TYPEMASK        0x1Fu   /* the static kind bits */
#define CBS_DROPDOWNLIST   0x3u    /* drop-down list without edit field */

#define WM_INITDIALOG      0x0110  /* dialog about to be shown */
#define WM_COMMAND         0x0111  /* control notification: id, code */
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

/* ---- Windows ---- */

/* GetActiveWindow: the process's active window; a new process has none (0). */
HWND GetActiveWindow(void);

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

/* SendDlgItemMessageA: CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL, BM_SETCHECK,
 * BM_GETCHECK or STM_SETIMAGE to item id, with Windows' results; anything
 * else gives 0. */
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
#endif
