/* The shared state of the program: settings record and scene. */
#include "scene/scene.h"

int style = 6;
int image = 0;
int direction = 1;
int image_direction = 1;
int emboss_distance = 128;
int moire_steps = 2000;
int total_colors = 8;
RGB color[COLOR_SLOTS];
char data_dir[DATA_DIR_SIZE];

PALETTE p;
BITMAP *buffer = NULL;
