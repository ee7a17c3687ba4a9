/* The monitors that show the screen. */
#ifndef LUMIDAISY_MONITORS_H
#define LUMIDAISY_MONITORS_H

#include "platform/winapi.h"

/* get_monitor_rects: the monitors that show the screen, in screen pixels
 * (right and bottom exclusive), up to max into out; returns how many (0
 * when there is no display or it describes none). Ask before the graphics
 * mode is set: some X servers move the pointer when asked. */
int get_monitor_rects(RECT *out, int max);

#endif
