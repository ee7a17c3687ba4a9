/* What a failing end-to-end test leaves behind to explain itself: a
 * picture of the display, its top-level windows with their names and the
 * focus, and the programs' output, in a folder of its own.
 */
#ifndef LUMIDAISY_TEST_EVIDENCE_H
#define LUMIDAISY_TEST_EVIDENCE_H

#include <string>
#include <vector>

/* evidence_folder:
 *  $LUMIDAISY_TEST_ARTIFACTS/<name> (ctest sets the variable to
 *  test-artifacts/ in the build folder; else test-artifacts/ in the current
 *  folder), made with its parents. name is usually "Suite.Test"; '/' in it
 *  becomes '_'. Empty when it cannot be made.
 */
std::string evidence_folder(const std::string &name);

/* x_window_list:
 *  One line per window below the root of display (depth first, children
 *  indented): id, map state, geometry, WM_NAME; the window holding the
 *  keyboard focus is marked "focus". Says so when the display cannot be
 *  opened.
 */
std::string x_window_list(const std::string &display);

/* write_screenshot_bmp:
 *  The whole root window of display as a 24-bit BMP at path. False when
 *  the display cannot be read or the file written.
 */
bool write_screenshot_bmp(const std::string &display, const std::string &path);

/* tail_lines:
 *  The last n lines of text.
 */
std::string tail_lines(const std::string &text, int n);

/* keep_evidence:
 *  Writes into evidence_folder(name): screen.bmp and windows.txt of
 *  display (when not empty), and a copy of each file in files (the last
 *  200 lines of it, under its own name). Returns the folder, and prints
 *  the window list and the folder's path to stdout so they are in the
 *  test's output too.
 */
std::string keep_evidence(const std::string &name, const std::string &display,
                          const std::vector<std::string> &files);

#endif
