/* Ids of the program's resources: the settings dialog, its controls and
 * the thumbnails. Plain defines, so that a resource script can include
 * them as well as the code.
 */
#ifndef LUMIDAISY_RESOURCE_H
#define LUMIDAISY_RESOURCE_H

/* The settings dialog. */
#define IDD_SETTINGS       105

/* Thumbnails: no image, the peace symbol, then one per style in style order. */
#define IDB_NONE           107
#define IDB_PEACE          108
#define IDB_STYLE_FIRST    109

/* Controls of the settings dialog (IDOK and IDCANCEL are its buttons). */
#define IDC_STATIC         (-1)
#define IDC_STYLE_LIST     1013
#define IDC_STYLE_PICTURE  1019
#define IDC_PEACE          1022
#define IDC_NONE           1023
#define IDC_INWARD         1024
#define IDC_OUTWARD        1025
#define IDC_SAME           1026
#define IDC_OPPOSITE       1027
#define IDC_IMAGE_PICTURE  1028
#define IDC_SPEED_LIST     1029
#define IDC_SMOOTH         1030

#endif
