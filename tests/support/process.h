/* Running the program's binaries from tests: spawn with extra environment,
 * wait with a deadline, capture output.
 */
#ifndef LUMIDAISY_TEST_PROCESS_H
#define LUMIDAISY_TEST_PROCESS_H

#include <sys/types.h>
#include <string>
#include <vector>

/* env entries are "NAME=value" to set, or "NAME" alone to unset, applied to
 * the test's own environment in the child before exec. stdout and stderr go
 * to out_path when it is given (both appended), else they are inherited.
 */
pid_t spawn_process(const std::vector<std::string> &argv,
                    const std::vector<std::string> &env = {},
                    const char *out_path = nullptr);

/* Waits up to timeout_ms for pid. Returns true when it ended; *code is its
 * exit status, or 128 + signal when a signal ended it.
 */
bool wait_process(pid_t pid, int timeout_ms, int *code);

/* process_running:
 *  Whether pid (a child of this process) is still running. When it has
 *  ended, *code (when given) is its exit status, or 128 + signal, or -1
 *  when it is no child of ours; an ended child is left to be reaped by
 *  wait_process or kill_process.
 */
bool process_running(pid_t pid, int *code = nullptr);

/* process_ended:
 *  Whether pid (a child of this process; none when 0) has ended; then
 *  *note says so, "<who> ended with exit code N", for a wait for what it
 *  should show that gives up at once. The child is not reaped.
 */
bool process_ended(pid_t pid, const char *who, std::string *note);

/* process_times:
 *  What /proc says pid has used so far: its user and system time in clock
 *  ticks (sysconf(_SC_CLK_TCK) a second) in *ticks, and in *sleeps how
 *  often it gave up the processor of its own accord (to wait for an event
 *  or a timeout). False when pid cannot be read.
 */
bool process_times(pid_t pid, long *ticks, long *sleeps);

/* process_run_ns:
 *  The processor time every thread of pid has run so far, in ns (the
 *  scheduler's own count, far finer than the clock ticks of process_times);
 *  -1 when pid is gone.
 */
long long process_run_ns(pid_t pid);

/* Sends SIGKILL and reaps. */
void kill_process(pid_t pid);

/* Runs to completion (killed after timeout_ms). Returns the exit code, or
 * -1 on timeout; output holds stdout and stderr together.
 */
int run_process(const std::vector<std::string> &argv,
                const std::vector<std::string> &env,
                int timeout_ms, std::string *output = nullptr);

/* A fresh empty folder under TMPDIR (or /tmp); remove_tree deletes it with
 * everything below it. remove_tree never follows a link: a link inside is
 * removed as a link, and only the folders below path, which it owns, have
 * their mode opened (to 0700) on the way, so read-only fixtures can go.
 */
std::string make_temp_dir(void);
void remove_tree(const std::string &path);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
bool path_exists(const std::string &path);

/* The names in folder dir, without "." and "..", sorted; empty when it
 * cannot be read.
 */
std::vector<std::string> list_folder(const std::string &dir);

#endif
