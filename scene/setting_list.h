/* The integer settings, one row each, in the order the settings file holds
 * the written ones. A row is
 *
 *   SETTING(name, section, key, default, repair, lo, hi, written, flag, control)
 *
 * name is the variable of the settings record, an int that holds default
 * until the settings are read; section and key place it in the settings
 * file, repair with lo..hi says how loading makes a value valid, written
 * whether write_config stores it back, flag is its command-line flag and
 * control its control in XScreenSaver's settings window (settings/config.h
 * has the types and the REPAIR_ and CONTROL_ values, settings/config.cpp
 * the lists of choices).
 *
 * A file that includes this one defines SETTING first, takes from a row
 * what it needs, and undefines SETTING after: scene/scene.h declares the
 * variables, scene/state.cpp defines them with their defaults and
 * settings/config.cpp makes the rows of setting_rows[]. A new setting is a
 * new row here and the code that uses its variable.
 */

/* 0..7, index into style_table */
SETTING(style, "settings", "style", 6, REPAIR_ZERO_OUTSIDE, 0, STYLE_COUNT - 1, true,
        { "--style", "N", "pattern style" },
        { CONTROL_LIST, "style", "Style from the settings file", NULL, NULL, 0, 0, style_choices })

/* 0 none, 1 peace symbol */
SETTING(image, "settings", "image", 0, REPAIR_ZERO_OUTSIDE, 0, 1, true,
        { "--image", "N", "overlay: 0 none, 1 peace symbol" },
        { CONTROL_LIST, "image", "Peace symbol as in the settings file", NULL, NULL, 0, 0, image_choices })

/* non-zero with the background, 0 against it */
SETTING(image_direction, "settings", "image_direction", 1, REPAIR_NONE, 0, 0, true,
        { "--image-direction", "D", "overlay cycle direction: 0 against the background, else with it" },
        { CONTROL_LIST, "image-direction", "Symbol direction from the settings file", NULL, NULL, 0, 0,
          image_direction_choices })

/* 1 outward / anti-clockwise, anything else inward / clockwise */
SETTING(direction, "settings", "style_direction", 1, REPAIR_NONE, 0, 0, true,
        { "--direction", "D", "background cycle direction: 1 outward, else inward" },
        { CONTROL_LIST, "direction", "Cycle direction from the settings file", NULL, NULL, 0, 0,
          direction_choices })

/* overlay palette offset, acts modulo 256 */
SETTING(emboss_distance, "settings", "image_emboss_distance", 128, REPAIR_NONE, 0, 0, true,
        { "--emboss-distance", "E", "overlay palette offset, modulo 256" },
        { CONTROL_SLIDER, "emboss-distance", "Emboss distance", "0", "255", 0, 255, NULL })

/* about this many moire circles; steps the moire cannot draw, its turn
 * never finishing, are the default */
SETTING(moire_steps, "settings", "style5_steps", 2000, REPAIR_DEFAULT_OUTSIDE, 0, MOIRE_MAX_STEPS - 1,
        false,
        { "--moire-steps", "M", "moire density, about M circles" },
        { CONTROL_SLIDER, "moire-steps", "Moir\xc3\xa9 density", "Sparse", "Dense", 100, 10000, NULL })

/* colour slots in the closed gradient, 3..32 */
SETTING(total_colors, "settings", "total_colors", 8, REPAIR_CLAMP, 3, COLOR_SLOTS, false,
        { "--total-colors", "N", "colour slots in the gradient" },
        { CONTROL_SPIN, "total-colors", "Number of colours", NULL, NULL, 3, COLOR_SLOTS, NULL })

/* steps per second, percent of STEPS_PER_SECOND: 25..400 */
SETTING(speed, "settings", "speed", 100, REPAIR_CLAMP, 25, 400, true,
        { "--speed", "P", "palette steps per second, in percent of 23" },
        { CONTROL_SLIDER, "speed", "Speed", "Slow", "Fast", 25, 400, NULL })

/* non-zero: the colours glide between two steps */
SETTING(smooth, "settings", "smooth", 0, REPAIR_NONE, 0, 0, true,
        { "--smooth", NULL, "blend the colours between two palette steps (in the file: 0 off, else on)" },
        { CONTROL_CHECKBOX, "smooth", "Smooth colour cycling", NULL, NULL, 0, 0, NULL })
