/*
 * Runs sway as a test compositor: launch writes a config into a fresh temporary folder, starts
 * sway through env -i, timeout and unshare, and waits for its sockets and for an answer to
 * swaymsg. sway_start and sway_start_nested build the config and backend variables that launch
 * takes. Every client runs through sway_run, with sway_env pointing it at that folder's sockets.
 * The recorded pid is the timeout wrapper, so sway_itself finds sway as its child wherever a
 * signal must reach sway itself; sway_stop ends both and removes the folder.
 */
#include "tests/support/sway.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <sstream>

/* sway_itself:
 *  The sway process: the child of the timeout wrapper sway_start runs
 *  (unshare gives its place to sway); 0 when there is none.
 */
static pid_t sway_itself(const sway_server &s)
{
   if (s.pid <= 0)
      return 0;
   std::string id = std::to_string(s.pid);
   // The children file lists child pids separated by spaces; atoi takes the first one, and an
   // empty file gives 0.
   std::string children = read_file("/proc/" + id + "/task/" + id + "/children");
   pid_t child = (pid_t)atoi(children.c_str());
   return child > 0 ? child : 0;
}

/* process_state: the state letter of pid in /proc (R, S, T ...), 0 when gone. */
static char process_state(pid_t pid)
{
   std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
   // The name in parentheses may itself hold spaces or ')', so the last ')' is used; the state
   // letter sits two characters after it, past one space.
   size_t close = stat.rfind(')');
   return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

/* launch:
 *  Starts sway in a user namespace with config and the environment
 *  backend (its backend's variables) in a fresh folder, and waits until
 *  its Wayland and IPC sockets exist and it answers. False with the
 *  reason in *why, nothing left behind.
 */
static bool launch(sway_server *s, const std::string &config,
                   const std::vector<std::string> &backend, std::string *why)
{
   sway_server n;
   n.dir = make_temp_dir();
   n.runtime = n.dir + "/xdg";
   mkdir(n.runtime.c_str(), 0700);
   write_file(n.dir + "/config", config);

   std::string log = n.dir + "/sway.log";
   // env -i drops the test's whole environment, so sway sees only these variables and the
   // backend's that follow.
   std::vector<std::string> argv = { "env", "-i", "PATH=/usr/bin:/bin", "HOME=" + n.runtime,
                                     "XDG_RUNTIME_DIR=" + n.runtime, "WLR_LIBINPUT_NO_DEVICES=1",
                                     "WLR_RENDERER=pixman" };
   argv.insert(argv.end(), backend.begin(), backend.end());
   // timeout bounds sway to 1800 seconds, and unshare runs it in a new user namespace mapped to
   // user and group 1000.
   argv.insert(argv.end(), { "timeout", "1800", "unshare", "--user", "--map-user=1000",
                             "--map-group=1000", "--", "sway", "-c", n.dir + "/config" });
   // Both of sway's output streams are appended to sway.log, which is read back into failure
   // reasons.
   n.pid = spawn_process(argv, {}, log.c_str());

   /* both sockets: clients, and swaymsg */
   bool up = wait_for([&](std::string *seen) {
      bool wl = false, ipc = false;
      for (const std::string &f : list_folder(n.runtime)) {
         // A name holding a '.', such as a lock file beside the socket, is skipped; the name that
         // is kept is what clients get in WAYLAND_DISPLAY.
         if (f.compare(0, 8, "wayland-") == 0 && f.find('.') == std::string::npos) {
            n.socket = f;
            wl = true;
         }
         if (f.compare(0, 9, "sway-ipc.") == 0)
            ipc = true;
      }
      int code;
      // A sway that has ended stops the wait at once; pid 0 then marks the failure, and
      // wait_process has already reaped it.
      if (wait_process(n.pid, 0, &code)) {
         *seen = "sway ended with " + std::to_string(code);
         n.pid = 0;
         return true;
      }
      *seen = "runtime folder holds no sockets yet";
      return wl && ipc;
   }, 30000, why);
   /* and answering: a sway told to end before it is up may not end */
   if (up && n.pid) {
      std::string seen;
      up = wait_for([&](std::string *note) {
         std::string out;
         // Each try runs swaymsg with a 5-second limit, until one exits with 0.
         if (run_process({ "swaymsg", "-t", "get_version" }, sway_env(n), 5000, &out) == 0)
            return true;
         *note = "swaymsg: " + out;
         return false;
      }, 30000, &seen);
      if (!up)
         *why = "sway never answered: " + seen;
   }
   // On failure the log is appended to the reason, sway and its wrapper are killed and the folder
   // is removed, so *s is left untouched.
   if (!up || n.pid == 0) {
      *why += "\n" + read_file(log);
      if (n.pid) {
         // Looked up before the wrapper is killed and reaped, because after that its /proc entry,
         // and so its list of children, is gone.
         pid_t self = sway_itself(n);
         if (self > 0)
            kill(self, SIGKILL);
         kill_process(n.pid);
      }
      remove_tree(n.dir);
      return false;
   }
   *s = n;
   return true;
}

bool sway_start(sway_server *s, const std::vector<std::string> &sizes, std::string *why)
{
   std::ostringstream config;
   config << "xwayland disable\ndefault_border none\n";
   // x advances by each output's width, which atoi reads up to the 'x': sizes 1024x768 and 800x600
   // put HEADLESS-1 at 0 and HEADLESS-2 at 1024.
   int x = 0;
   for (size_t i = 0; i < sizes.size(); i++) {
      config << "output HEADLESS-" << (i + 1) << " resolution " << sizes[i] << " position " << x
             << " 0\n";
      x += atoi(sizes[i].c_str());
   }
   return launch(s, config.str(),
                 { "WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=" + std::to_string(sizes.size()) },
                 why);
}

std::string sway_outputs(const sway_server &s)
{
   std::string out, list, line;
   if (sway_run(s, { "swaymsg", "-p", "-t", "get_outputs" }, 20000, &out) != 0)
      return list;
   /* "Output NAME 'make model serial'" with " (inactive)" when off, then
    * indented lines, "  Current mode: WxH @ ..." among them */
   std::istringstream lines(out);
   std::string name;
   while (std::getline(lines, line)) {
      char word[256];
      int w, h;
      if (line.compare(0, 7, "Output ") == 0) {
         // Each Output line resets the name; an inactive output leaves it empty, so its mode lines
         // are skipped.
         name.clear();
         if (sscanf(line.c_str(), "Output %255s", word) == 1 &&
             line.find("(inactive)") == std::string::npos)
            name = word;
      }
      else if (!name.empty() && sscanf(line.c_str(), " Current mode: %dx%d", &w, &h) == 2) {
         list += name + " " + std::to_string(w) + "x" + std::to_string(h) + "\n";
         // Cleared after the first Current mode line, so each output is listed once.
         name.clear();
      }
   }
   return list;
}

bool sway_start_nested(sway_server *s, const sway_server &outer, std::string *why)
{
   std::vector<std::string> names;
   std::istringstream list(sway_outputs(outer));
   std::string name, size, want;
   // Each "NAME WxH" line of the outer sway becomes a wanted line "WL-n WxH", numbered from 1 in
   // the outer order.
   while (list >> name >> size) {
      names.push_back(name);
      want += "WL-" + std::to_string(names.size()) + " " + size + "\n";
   }
   if (names.empty()) {
      *why = "the outer sway lists no outputs";
      return false;
   }
   /* the windows open on the focused output; all but the first move on */
   sway_run(outer, { "swaymsg", "focus", "output", names[0] }, 20000);
   // The nested sway reaches the outer one by the full path of its socket, with one wayland output
   // per outer output.
   if (!launch(s, "xwayland disable\ndefault_border none\n",
               { "WLR_BACKENDS=wayland", "WAYLAND_DISPLAY=" + outer.runtime + "/" + outer.socket,
                 "WLR_WL_OUTPUTS=" + std::to_string(names.size()) }, why))
      return false;
   bool placed = wait_for([&](std::string *seen) {
      // The moves are repeated on every try because a window may not exist yet when the first one
      // runs; WL-1 stays on the focused first output.
      for (size_t i = 1; i < names.size(); i++)
         sway_run(outer, { "swaymsg", "[title=\"wlroots - WL-" + std::to_string(i + 1) + "\"]",
                           "move", "to", "output", names[i] }, 20000);
      *seen = sway_outputs(*s);
      return *seen == want;
   }, 60000, why);
   // The reason then holds the wanted list, what was seen last and the nested sway's log.
   if (!placed) {
      *why = "the nested outputs never became\n" + want + "but stayed\n" + *why + sway_log(*s);
      sway_stop(s);
   }
   return placed;
}

void sway_stop(sway_server *s)
{
   int code;

   if (s->pid > 0) {
      // Looked up before the SIGTERM, while the wrapper still lists it as a child.
      pid_t self = sway_itself(*s);
      kill(s->pid, SIGTERM);
      // Up to 20 seconds to end on SIGTERM; after that sway itself and the wrapper are killed and
      // the wrapper is reaped.
      if (!wait_process(s->pid, 20000, &code)) {
         if (self > 0)
            kill(self, SIGKILL);   /* not left behind when the wrapper goes */
         kill_process(s->pid);
      }
   }
   // pid and dir are reset, so a second call does nothing.
   s->pid = 0;
   if (!s->dir.empty())
      remove_tree(s->dir);
   s->dir.clear();
}

std::vector<std::string> sway_env(const sway_server &s)
{
   std::string ipc;
   // When no IPC socket is in the runtime folder, SWAYSOCK is set to an empty value.
   for (const std::string &f : list_folder(s.runtime))
      if (f.compare(0, 9, "sway-ipc.") == 0)
         ipc = s.runtime + "/" + f;
   return { "XDG_RUNTIME_DIR=" + s.runtime, "WAYLAND_DISPLAY=" + s.socket, "SWAYSOCK=" + ipc,
            "DISPLAY" };
}

int sway_run(const sway_server &s, const std::vector<std::string> &argv, int timeout_ms,
             std::string *output)
{
   return run_process(argv, sway_env(s), timeout_ms, output);
}

static bool read_ppm(const std::string &data, int *w, int *h, std::vector<uint32_t> *pixels)
{
   int maxval = 0, used = 0;

   // %n records where the header ends; only maxval 255, one byte a sample, and positive sizes are
   // accepted.
   if (sscanf(data.c_str(), "P6 %d %d %d%n", w, h, &maxval, &used) != 3 || maxval != 255 ||
       *w <= 0 || *h <= 0)
      return false;
   // Pixels start one byte past the maxval, so a 2x1 picture needs start + 6 bytes.
   size_t start = (size_t)used + 1;   /* one blank after the header */
   size_t count = (size_t)*w * (size_t)*h;
   if (data.size() < start + 3 * count)
      return false;
   const unsigned char *p = (const unsigned char *)data.data() + start;
   pixels->resize(count);
   for (size_t i = 0; i < count; i++)
      (*pixels)[i] = ((uint32_t)p[3 * i] << 16) | ((uint32_t)p[3 * i + 1] << 8) | p[3 * i + 2];
   return true;
}

bool sway_grab(const sway_server &s, const std::string &output, int *w, int *h,
               std::vector<uint32_t> *pixels)
{
   std::string path = s.dir + "/grab.ppm";
   std::vector<std::string> argv = { "grim", "-t", "ppm" };

   if (!output.empty()) {
      argv.push_back("-o");
      argv.push_back(output);
   }
   argv.push_back(path);
   // Any earlier grab's file is removed first, so a stale file is never read as this one.
   remove(path.c_str());
   if (sway_run(s, argv, 20000) != 0)
      return false;
   return read_ppm_file(path, w, h, pixels);
}

bool sway_grab_box(const sway_server &s, int x, int y, int w, int h,
                   std::vector<uint32_t> *pixels)
{
   std::string path = s.dir + "/box.ppm";
   // grim's geometry is "x,y wxh", for example "1024,0 800x600" for the second output of a
   // 1024-wide first one.
   std::string box = std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                     std::to_string(h);
   int gw, gh;

   remove(path.c_str());
   if (sway_run(s, { "grim", "-t", "ppm", "-g", box, path }, 20000) != 0)
      return false;
   return read_ppm_file(path, &gw, &gh, pixels) && gw == w && gh == h;
}

bool read_ppm_file(const std::string &path, int *w, int *h, std::vector<uint32_t> *pixels)
{
   return read_ppm(read_file(path), w, h, pixels);
}

bool sway_pause(const sway_server &s, bool paused)
{
   pid_t pid = sway_itself(s);
   // The signal goes to sway itself, not to the wrapper.
   if (pid <= 0 || kill(pid, paused ? SIGSTOP : SIGCONT) != 0)
      return false;
   // A pause waits until /proc shows state T; a resume waits until it shows anything else,
   // including 0 once sway is gone.
   return wait_until([&] { return (process_state(pid) == 'T') == paused; }, 20000);
}

bool sway_paused(const sway_server &s)
{
   pid_t pid = sway_itself(s);
   return pid > 0 && process_state(pid) == 'T';
}

std::string sway_log(const sway_server &s)
{
   return read_file(s.dir + "/sway.log");
}
