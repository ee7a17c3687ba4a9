/* The settings store: the per-user configuration file and data folder. */
#ifndef LUMIDAISY_CONFIG_H
#define LUMIDAISY_CONFIG_H

#include <allegro.h>

/* The colour table a missing colour key falls back to: slots 0..7 on the
 * 0..63 scale, violet, blue, cyan, green, yellow, orange, red, magenta.
 */
extern const RGB default_colors[8];

/* read_config:
 *  Selects the configuration file in the per-user data folder (creating the
 *  folder), then loads and repairs every field of the settings record.
 *  The library must be initialised.
 */
void read_config(void);

/* write_config:
 *  Writes the five dialog-editable settings into section "settings" of the
 *  selected configuration and, when it is a file, replaces the file with
 *  the result at once. A file that is a link stays one (the file it names
 *  is replaced). 0 on success; -1 when the file is not a regular file we
 *  can read and write, or the write fails: the file is then untouched.
 */
int write_config(void);

/* config_file_name:
 *  The configuration file read_config selected, or "" when none.
 */
const char *config_file_name(void);

#endif
