/* The handful of Windows types, constants and macros that the program's
 * code is written against, defined for this platform. Window handles are
 * X window ids; nothing here pulls in X11.
 */
#ifndef LUMIDAISY_WIN_TYPES_H
#define LUMIDAISY_WIN_TYPES_H

#include <stdint.h>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef void *HANDLE;
typedef void *HINSTANCE;
typedef unsigned long HWND;        /* an X window id; 0 is no window */
typedef const char *LPCSTR;
typedef uint16_t ATOM;
typedef struct hdc_state *HDC;     /* a window's drawing state during a paint */

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define MAKEWPARAM(lo, hi) ((WPARAM)(((uint32_t)(WORD)(lo)) | (((uint32_t)(WORD)(hi)) << 16)))

#define ERROR_ALREADY_EXISTS 183

#define MAKEINTRESOURCEA(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(r) ((((uintptr_t)(r)) >> 16) == 0)

/* Window and dialog styles. */
#define WS_POPUP           0x80000000u
#define WS_CHILD           0x40000000u
#define WS_VISIBLE         0x10000000u
#define WS_CAPTION         0x00C00000u
#define WS_BORDER          0x00800000u
#define WS_VSCROLL         0x00200000u
#define WS_SYSMENU         0x00080000u
#define WS_GROUP           0x00020000u
#define WS_TABSTOP         0x00010000u
#define DS_SETFONT         0x40u
#define DS_MODALFRAME      0x80u

/* Control styles. */
#define BS_PUSHBUTTON      0x0u
#define BS_DEFPUSHBUTTON   0x1u
#define BS_GROUPBOX        0x7u
#define BS_AUTORADIOBUTTON 0x9u
#define BS_TYPEMASK        0xFu
#define SS_CENTER          0x1u
#define SS_BITMAP          0xEu
#define SS_TYPEMASK        0x1Fu
#define CBS_DROPDOWNLIST   0x3u

/* Messages, notifications and results. */
#define WM_INITDIALOG      0x0110
#define WM_COMMAND         0x0111
#define BM_GETCHECK        0x00F0
#define BM_SETCHECK        0x00F1
#define STM_SETIMAGE       0x0172
#define CB_ADDSTRING       0x0143
#define CB_GETCURSEL       0x0147
#define CB_SETCURSEL       0x014E
#define CB_ERR             (-1)
#define BN_CLICKED         0
#define CBN_SELCHANGE      1
#define BST_UNCHECKED      0
#define BST_CHECKED        1
#define IMAGE_BITMAP       0
#define IDOK               1
#define IDCANCEL           2

#endif
