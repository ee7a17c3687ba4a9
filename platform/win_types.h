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

#endif
