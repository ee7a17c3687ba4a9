/* The hosts' window mode belongs to X11 screen-saver hosts; Windows runs
 * its savers with /s, /p and /c only. Every request for a host's window
 * finds no display, so host options end the program with 1.
 */
#include "platform/winapi.h"

#include <stdio.h>

int host_window_attach(unsigned long)
{
   return -1;
}

int host_window_create(int, int, const char *)
{
   return -1;
}

int host_window_drawable(char *why, int why_size)
{
   snprintf(why, (size_t)why_size, "no window to draw in");
   return 0;
}

void host_window_size(int *w, int *h)
{
   *w = 0;
   *h = 0;
}

int host_window_events(int)
{
   return HOST_GONE;
}

void host_window_show(BITMAP *)
{
}

void host_window_cycle(BITMAP *)
{
}

void host_window_close(void)
{
}
