/* Allegro's timer for a library started without hardware. */
#ifndef LUMIDAISY_ALLEGRO_TIMER_H
#define LUMIDAISY_ALLEGRO_TIMER_H

/* install_timer_without_hardware:
 *  install_timer for the no-hardware system driver, which offers no timer
 *  driver and no mutexes of its own: it lends it the Unix thread timer and
 *  mutexes first, so rest() really sleeps. Any other system driver gets
 *  plain install_timer. 0 on success, as install_timer.
 */
int install_timer_without_hardware(void);

#endif
