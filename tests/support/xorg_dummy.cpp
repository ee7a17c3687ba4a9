/*
 * Runs a real Xorg on the dummy video driver so that tests get several RandR outputs.
 * xorg_dummy_start writes the config and starts the server through x_server_start;
 * xorg_dummy_layout then places the outputs with xrandr and waits until RandR agrees;
 * xorg_dummy_stop ends the server. wine_prefix_create_plain turns a prefix made by
 * wine_prefix_create into one whose windows go straight onto that display, and x_focus_name reads
 * back which window has the keyboard.
 */
#include "tests/support/xorg_dummy.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>

#include <algorithm>

/* The dummy driver's config: room for outputs up to 3840 x 1200 in all,
 * no input devices looked for, no virtual terminal switching. */
static const char *const DUMMY_CONFIG =
   "Section \"ServerFlags\"\n"
   "  Option \"AutoAddDevices\" \"false\"\n"
   "  Option \"AutoAddGPU\" \"false\"\n"
   "  Option \"DontVTSwitch\" \"true\"\n"
   "EndSection\n"
   "Section \"Device\"\n"
   "  Identifier \"dummy\"\n"
   "  Driver \"dummy\"\n"
   "  VideoRam 65536\n"
   "EndSection\n"
   "Section \"Monitor\"\n"
   "  Identifier \"monitor\"\n"
   "  HorizSync 5-1000\n"
   "  VertRefresh 5-200\n"
   "EndSection\n"
   "Section \"Screen\"\n"
   "  Identifier \"screen\"\n"
   "  Device \"dummy\"\n"
   "  Monitor \"monitor\"\n"
   "  DefaultDepth 24\n"
   "  SubSection \"Display\"\n"
   "    Depth 24\n"
   "    Virtual 3840 1200\n"
   "  EndSubSection\n"
   "EndSection\n";

bool xorg_dummy_start(xorg_dummy *x, std::string *log)
{
   // The folder is kept in x->dir only once the server runs, so a failed start leaves nothing for
   // xorg_dummy_stop to remove.
   std::string dir = make_temp_dir();
   std::string config = dir + "/xorg.conf", logfile = dir + "/Xorg.log";

   write_file(config, DUMMY_CONFIG);
   // -configdir names a folder that is not there, so no extra config files join this one;
   // -sharevts and -novtswitch keep the server off the virtual terminals.
   if (!x_server_start(&x->server, { "Xorg", "-noreset", "-novtswitch", "-sharevts", "-nolisten", "tcp",
                                     "-config", config, "-configdir", "/nonexistent",
                                     "-logfile", logfile })) {
      *log = read_file(logfile);
      remove_tree(dir);
      return false;
   }
   x->dir = dir;
   return true;
}

void xorg_dummy_stop(xorg_dummy *x)
{
   xvfb_stop(&x->server);
   // An empty dir, after a failed start or a second stop, removes nothing.
   if (!x->dir.empty())
      remove_tree(x->dir);
   x->dir.clear();
}

/* monitor_count:
 *  How many monitors RandR reports on display, -1 when it cannot be asked;
 *  xrandr's words in *said.
 */
static int monitor_count(const std::string &display, std::string *said)
{
   if (run_process({ "xrandr", "--listmonitors" }, { "DISPLAY=" + display }, 20000, said) != 0)
      return -1;
   int n = -1;
   // xrandr --listmonitors begins "Monitors: N"; any other first words give -1.
   if (sscanf(said->c_str(), "Monitors: %d", &n) != 1)
      return -1;
   return n;
}

bool xorg_dummy_layout(const std::string &display, const std::vector<dummy_output> &outputs,
                       std::string *log)
{
   std::vector<std::string> env = { "DISPLAY=" + display };
   std::vector<std::string> argv = { "xrandr" };
   int fb_w = 0, fb_h = 0;
   std::string out;

   log->clear();
   for (size_t i = 0; i < outputs.size(); i++) {
      const dummy_output &o = outputs[i];
      // Output names follow DUMMY0, DUMMY1 and so on, in the order of outputs.
      std::string name = "DUMMY" + std::to_string(i);
      std::string mode = std::to_string(o.w) + "x" + std::to_string(o.h);
      /* the first output has every mode; the others get theirs added (a
       * second --addmode of the same mode only complains) */
      if (i > 0)
         run_process({ "xrandr", "--addmode", name, mode }, env, 20000, &out);
      // Every output is set in the one xrandr call built up here, so RandR gets the whole layout
      // at once.
      argv.insert(argv.end(), { "--output", name, "--mode", mode,
                                "--pos", std::to_string(o.x) + "x" + std::to_string(o.y) });
      if (i == 0)
         argv.push_back("--primary");
      // The screen must reach the furthest edge: outputs at 0,0 1920x1200 and 1920,0 1920x1080
      // give a 3840x1200 screen.
      fb_w = std::max(fb_w, o.x + o.w);
      fb_h = std::max(fb_h, o.y + o.h);
   }
   // Outputs without a place, up to DUMMY3, are turned off; with four or more places none are.
   for (size_t i = outputs.size(); i < 4; i++)
      argv.insert(argv.end(), { "--output", "DUMMY" + std::to_string(i), "--off" });
   argv.insert(argv.end(), { "--fb", std::to_string(fb_w) + "x" + std::to_string(fb_h) });

   if (run_process(argv, env, 20000, &out) != 0) {
      *log = out;
      return false;
   }
   // The layout only counts once RandR reports exactly outputs.size() monitors; each poll's xrandr
   // text lands in *log.
   bool shown = wait_for([&](std::string *seen) {
      return monitor_count(display, seen) == (int)outputs.size();
   }, 20000, log);
   return shown;
}

bool wine_prefix_create_plain(const std::string &path, std::string *log)
{
   // The virtual desktop is made at 1024x768 and then removed below, so plain prefixes share the
   // 1024x768 template.
   if (!wine_prefix_create(path, 1024, 768, log))
      return false;

   std::string reg = path + ".plain.reg";
   // In REGEDIT4 syntax "=-" deletes the Desktop value; the change goes to this copy at path, not
   // to the shared template.
   write_file(reg, "REGEDIT4\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"
                   "\"Desktop\"=-\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
                   "\"Managed\"=\"N\"\n");
   std::vector<std::string> env = { "WINEPREFIX=" + path, "WINEDEBUG=-all", "WINEARCH=win64",
                                    "WINEDLLOVERRIDES=mscoree,mshtml=d", "DISPLAY" };
   std::string out;
   int code = run_process({ "timeout", "-k", "10", "120", "wine", "regedit", "/S", reg }, env, 140000, &out);
   // wineserver -w waits for the server to exit, so the registry reaches disk before the caller
   // starts programs; it runs only when regedit succeeded.
   if (code == 0)
      code = run_process({ "timeout", "-k", "10", "300", "wineserver", "-w" }, env, 320000, &out);
   remove(reg.c_str());
   *log += "$ wine regedit /S (no desktop, unmanaged)\n" + out + "(exit " + std::to_string(code) + ")\n";
   return code == 0;
}

std::string x_focus_name(const std::string &display)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return "";
   Window w = 0;
   int revert;
   std::string name;
   XGetInputFocus(d, &w, &revert);
   // PointerRoot means the focus follows the pointer; XQueryPointer's child is the root's child
   // under the pointer, or None when no window is there.
   if (w == PointerRoot) {
      /* the keyboard follows the pointer: the top-level window under it */
      Window root, child = None;
      int rx, ry, wx, wy;
      unsigned int mask;
      XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
      w = child;
   }
   // Climbs from the focus window to its nearest named ancestor; a parent equal to the root ends
   // the walk, so the root's own name is never used.
   while (w != None && w != PointerRoot && name.empty()) {
      char *wm_name = NULL;
      if (XFetchName(d, w, &wm_name) && wm_name) {
         name = wm_name;
         XFree(wm_name);
         break;
      }
      Window root, parent, *children = NULL;
      unsigned int count = 0;
      if (!XQueryTree(d, w, &root, &parent, &children, &count))
         break;
      if (children)
         XFree(children);
      w = (parent == root) ? None : parent;
   }
   XCloseDisplay(d);
   return name;
}
