/* The process entry's hand-over of its arguments to the seam. */
#ifndef LUMIDAISY_X11_ARGUMENTS_H
#define LUMIDAISY_X11_ARGUMENTS_H

/* x11_keep_arguments:
 *  Keeps main()'s argc and argv for command_arguments; argv must live as
 *  long as the process.
 */
void x11_keep_arguments(int argc, char **argv);

#endif
