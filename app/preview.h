/* The preview window's procedure. */
#ifndef LUMIDAISY_PREVIEW_H
#define LUMIDAISY_PREVIEW_H

#include "platform/winapi.h"

/* preview_wnd_proc:
 *  Window procedure of the class "sspreview": WM_CREATE starts timer 1 at
 *  15 ms; every WM_TIMER, whatever its id, performs one cycling step and
 *  asks for a repaint; WM_PAINT shows buffer through p without stepping;
 *  WM_DESTROY stops the timer and ends the message loop with 0.
 */
LRESULT preview_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

#endif
