/* The settings store: the per-user configuration file and data folder. */
#ifndef LUMIDAISY_CONFIG_H
#define LUMIDAISY_CONFIG_H

/* read_config:
 *  Selects the configuration file in the per-user data folder (creating the
 *  folder), then loads and repairs every field of the settings record.
 *  The library must be initialised.
 */
void read_config(void);

/* write_config:
 *  Writes the five dialog-editable settings into section "settings" of the
 *  selected configuration. Reaches the disk at allegro_exit.
 */
void write_config(void);

#endif
