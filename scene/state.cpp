/* The shared state of the program: settings record and scene. The settings
 * hold their rows' defaults until read_config (or load_default_settings)
 * has run.
 */
#include "scene/scene.h"

#define SETTING(name, section, key, default_value, ...) int name = default_value;
#include "scene/setting_list.h"
#undef SETTING
RGB color[COLOR_SLOTS];
char data_dir[DATA_DIR_SIZE];

PALETTE p;
BITMAP *buffer = NULL;
