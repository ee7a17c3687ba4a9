/* Waiting in tests: every wait is a wait for a condition, with a deadline
 * that only bounds a hang, and a note of what was seen last for the
 * failure message.
 */
#ifndef LUMIDAISY_TEST_WAIT_H
#define LUMIDAISY_TEST_WAIT_H

#include <functional>
#include <string>

/* wait_for:
 *  Calls check until it returns true or deadline_ms milliseconds have
 *  passed, sleeping a little between calls (a few ms at first, up to
 *  longest_pause_ms: a condition that holds only for a moment needs a
 *  short one). check may write what it saw into its argument; the last
 *  such note is left in *seen (when given), for a failure message that
 *  says what was awaited and what was there instead. Returns whether
 *  check held.
 */
bool wait_for(const std::function<bool(std::string *seen)> &check, int deadline_ms,
              std::string *seen = nullptr, int longest_pause_ms = 50);

/* wait_until:
 *  wait_for for a condition with nothing to report.
 */
bool wait_until(const std::function<bool()> &check, int deadline_ms);

/* wait_steady:
 *  Until two reads of read, at least gap_ms apart, give the same value (0
 *  or more): something that moves (a picture's step) has stopped moving.
 *  Proving that takes the gap between the reads, so this is the one wait
 *  that pauses for a time of its own. read may note what it saw (else the
 *  two values are noted); the last note in *seen (when given). The value,
 *  or -1 at deadline_ms.
 */
int wait_steady(const std::function<int(std::string *note)> &read, int gap_ms, int deadline_ms,
                std::string *seen = nullptr);

#endif
