/* Running the Windows build under Wine from tests: a private Wine prefix
 * set up for the program, and Windows programs started in it on a given
 * X display.
 */
#ifndef LUMIDAISY_TEST_WINE_H
#define LUMIDAISY_TEST_WINE_H

#include <sys/types.h>
#include <string>
#include <vector>

struct wine_prefix {
   std::string path;      /* WINEPREFIX */
   std::string display;   /* the X display its programs use */
};

/* wine_prefix_create:
 *  Makes a fresh prefix at path (removing what was there): wineboot -i
 *  with Mono and Gecko off, Wine's virtual desktop on at w x h, Direct3D
 *  on OpenGL, no crash debugger. Every step under a time limit. The
 *  prefix is prepared once, in wineprefix-templates/ beside path (one per
 *  Wine version and desktop size), and copied to path: later calls, also
 *  from other test programs at the same time, only copy it. False, with
 *  the tools' output in *log, when a step fails.
 */
bool wine_prefix_create(const std::string &path, int w, int h, std::string *log);

/* wine_environment:
 *  The environment entries for a Wine program of this prefix.
 */
std::vector<std::string> wine_environment(const wine_prefix &prefix);

/* wine_spawn:
 *  Starts a Windows program (argv[0] a Linux path to the .exe or .scr)
 *  under wine, killed after limit_s seconds; output appended to out_path.
 *  env entries (WINEDEBUG=..., for one) go after the prefix's own, and
 *  win over them.
 */
pid_t wine_spawn(const wine_prefix &prefix, const std::vector<std::string> &argv,
                 const std::string &out_path, int limit_s = 300,
                 const std::vector<std::string> &env = {});

/* wine_default_proc_saw:
 *  Whether a trace of Wine's message channel (a program run with
 *  WINEDEBUG=+message) shows DefWindowProc entered with WM_SYSCOMMAND,
 *  command (SC_...) and value: what the program's window procedure passed
 *  on to the system's default handling instead of answering itself.
 */
bool wine_default_proc_saw(const std::string &trace, unsigned command, long value);

/* wine_run:
 *  Runs a Windows program to its end; its exit code, -1 when it did not
 *  end within timeout_ms. Output in *output.
 */
int wine_run(const wine_prefix &prefix, const std::vector<std::string> &argv,
             int timeout_ms, std::string *output);

/* wine_stop:
 *  Ends every Windows program of the prefix and its wineserver, and waits
 *  until no process whose environment names the prefix is left. Returns
 *  whether they all ended of themselves; what outlived the server is
 *  listed in *left (pid and command line, one a line) and killed.
 */
bool wine_stop(const wine_prefix &prefix, std::string *left = nullptr);

/* wine_backtraces:
 *  The call stacks of every thread of every Windows program of the prefix
 *  (winedbg's "bt all"), for the evidence of a program that hangs; what
 *  went wrong instead when winedbg could not say.
 */
std::string wine_backtraces(const wine_prefix &prefix);

/* wine_roaming_folder:
 *  The Linux path of the Wine user's AppData\Roaming, what %APPDATA%
 *  names inside the prefix; empty when the prefix has no user folder.
 */
std::string wine_roaming_folder(const wine_prefix &prefix);

/* lines_of:
 *  The lines of a Windows program's text (a probe's report), each without
 *  its carriage return.
 */
std::vector<std::string> lines_of(const std::string &text);

/* wine_path:
 *  The Windows name of a Linux path inside Wine (through drive Z:).
 */
std::string wine_path(const std::string &unix_path);

#endif
