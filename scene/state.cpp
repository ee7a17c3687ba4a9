/* The shared state of the program: settings record and scene. The settings
 * hold their values once read_config (or load_default_settings) has run.
 */
#include "scene/scene.h"

int style;
int image;
int direction;
int image_direction;
int emboss_distance;
int moire_steps;
int total_colors;
int speed = 100;   /* today's pace until the settings are read */
int smooth;
RGB color[COLOR_SLOTS];
char data_dir[DATA_DIR_SIZE];

PALETTE p;
BITMAP *buffer = NULL;
