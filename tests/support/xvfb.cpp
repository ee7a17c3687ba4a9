/*
 * Starts X servers for tests and inspects them through Xlib. x_server_start is the one path for
 * Xvfb, Xephyr and other servers: it gives each its own cookie, learns the display number through
 * -displayfd, and adds the cookie to a client authorization file that x_auth_file creates once per
 * process and names in XAUTHORITY, so later clients and children find it. Most window helpers open
 * a connection of their own, make one query or request and close it. After the first start, Xlib
 * errors are ignored by a quiet handler, so a vanished window makes a call fail instead of ending
 * the test.
 */
#include "tests/support/xvfb.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Returning 0 discards the error; Xlib's default handler would print it and exit the process.
static int quiet_x_error(Display *, XErrorEvent *)
{
   return 0;
}

static void install_quiet_handler(void)
{
   XSetErrorHandler(quiet_x_error);
}

/* The authorization file of this test process: one entry per server it
 * started, in a private folder made at the first start and removed at
 * exit. XAUTHORITY names it for the process and so for its children only.
 */
static std::string auth_folder;

// Registered with atexit, so it runs only at a normal exit.
static void remove_auth_folder(void)
{
   remove_tree(auth_folder);
}

std::string x_auth_file(void)
{
   // The first call makes the folder, registers its removal and sets XAUTHORITY; later calls
   // return the same path. When the folder cannot be made nothing is stored, and the next call
   // tries again.
   if (auth_folder.empty()) {
      auth_folder = make_temp_dir();
      if (auth_folder.empty())
         return std::string();
      atexit(remove_auth_folder);
      setenv("XAUTHORITY", (auth_folder + "/client").c_str(), 1);
   }
   return auth_folder + "/client";
}

/* new_cookie:
 *  16 random bytes in hex; empty when there is no randomness to be had.
 */
static std::string new_cookie(void)
{
   unsigned char raw[16];
   int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
   if (fd < 0)
      return std::string();
   // A short read counts as failure rather than giving a weaker cookie.
   bool ok = read(fd, raw, sizeof(raw)) == (ssize_t)sizeof(raw);
   close(fd);
   if (!ok)
      return std::string();
   char hex[40];
   // Each snprintf writes two digits and a NUL that the next one overwrites; the last NUL ends the
   // 32-digit string, well inside hex's 40 bytes.
   for (int i = 0; i < 16; i++)
      snprintf(hex + 2 * i, 3, "%02x", raw[i]);
   return hex;
}

bool x_server_start(xvfb_server *server, const std::vector<std::string> &args,
                    const std::string &host)
{
   /* Its own cookie in a server file of its own (the server trusts every
    * entry of that file); clients get it under the display's number once
    * that is known. */
   std::string client = x_auth_file(), cookie = new_cookie(), out;
   if (client.empty() || cookie.empty())
      return false;
   // Counts the servers this process starts, so each gets its own file: server1, server2 and so
   // on.
   static int servers;
   std::string server_auth = auth_folder + "/server" + std::to_string(++servers);
   // The entry's display name is :0 whatever number the server gets, which is enough because the
   // server trusts every entry of its file.
   if (run_process({ "xauth", "-q", "-f", server_auth, "add", ":0", "MIT-MAGIC-COOKIE-1", cookie },
                   {}, 30000, &out) != 0)
      return false;

   int fds[2];
   // The server inherits the write end, whose number its -displayfd argument names.
   if (pipe(fds) != 0)
      return false;

   std::vector<std::string> argv = args;
   argv.push_back("-auth");
   argv.push_back(server_auth);
   argv.push_back("-displayfd");
   argv.push_back(std::to_string(fds[1]));
   std::vector<char *> cargv;
   // cargv points into argv's strings, so argv must not change before exec.
   for (std::string &a : argv)
      cargv.push_back(&a[0]);
   cargv.push_back(nullptr);

   pid_t pid = fork();
   if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      return false;
   }
   if (pid == 0) {
      close(fds[0]);
      // The server's own output goes to /dev/null; only the display number comes back, through the
      // pipe.
      int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
         dup2(devnull, 0);
         dup2(devnull, 1);
         dup2(devnull, 2);
      }
      // For Xephyr, host is the outer display it opens its window on.
      if (!host.empty())
         setenv("DISPLAY", host.c_str(), 1);
      execvp(cargv[0], cargv.data());
      // When exec fails the child exits with 127, its write end closes, and the parent reads end
      // of file and gives up.
      _exit(127);
   }
   // Closing the parent's write end lets a read return end of file once the server's copy is gone.
   close(fds[1]);

   /* The server writes the display number and a newline once it is ready. */
   std::string number;
   struct pollfd pfd = { fds[0], POLLIN, 0 };
   // At most about 20 seconds: 200 polls of 100 ms, each counted as a full 100 ms even when poll
   // returns sooner. One byte is read per round up to the newline, so "3\n" gives "3".
   for (int waited = 0; waited < 20000;) {
      int r = poll(&pfd, 1, 100);
      waited += 100;
      if (r > 0) {
         char c;
         ssize_t n = read(fds[0], &c, 1);
         if (n <= 0)
            break;
         if (c == '\n')
            break;
         number += c;
      }
   }
   close(fds[0]);
   if (number.empty()) {
      // A server that never reported a number is killed and reaped, so no child is left behind.
      kill(pid, SIGKILL);
      waitpid(pid, NULL, 0);
      return false;
   }

   // The client entry gets the real number, ":3" for "3", so clients of :3 find the cookie through
   // XAUTHORITY.
   if (run_process({ "xauth", "-q", "-f", client, "add", ":" + number, "MIT-MAGIC-COOKIE-1", cookie },
                   {}, 30000, &out) != 0) {
      kill(pid, SIGKILL);
      waitpid(pid, NULL, 0);
      return false;
   }
   server->pid = pid;
   server->display = ":" + number;
   install_quiet_handler();
   return true;
}

bool xvfb_start(xvfb_server *server, int w, int h, int depth)
{
   char screen[64];
   // Example: 1024, 768 and 24 give the screen "1024x768x24".
   snprintf(screen, sizeof(screen), "%dx%dx%d", w, h, depth);
   return x_server_start(server, { "Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" });
}

bool xephyr_start(xvfb_server *server, const std::string &outer, const std::vector<std::string> &args)
{
   std::vector<std::string> argv = { "Xephyr" };
   argv.insert(argv.end(), args.begin(), args.end());
   argv.push_back("-nolisten");
   argv.push_back("tcp");
   argv.push_back("-noreset");
   return x_server_start(server, argv, outer);
}

void xvfb_stop(xvfb_server *server)
{
   if (server->pid <= 0)
      return;
   // SIGTERM first, then up to 5 seconds for it to exit before kill_process; pid is reset, so a
   // second stop does nothing.
   kill(server->pid, SIGTERM);
   int code;
   if (!wait_process(server->pid, 5000, &code))
      kill_process(server->pid);
   server->pid = 0;
}

bool x_grab(const std::string &display, unsigned long win, int x, int y, int w, int h,
            std::vector<uint32_t> *pixels)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   // A win of 0 grabs the root window; x and y are relative to the target.
   Window target = win ? (Window)win : DefaultRootWindow(d);
   XImage *img = XGetImage(d, target, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
   if (!img) {
      XCloseDisplay(d);
      return false;
   }
   // Pixels are stored row by row: with w 4, column 1 of row 2 is index 9. Only the low 24 bits of
   // each pixel value are kept.
   pixels->assign((size_t)w * h, 0);
   for (int row = 0; row < h; row++)
      for (int col = 0; col < w; col++)
         (*pixels)[(size_t)row * w + col] = (uint32_t)(XGetPixel(img, col, row) & 0xFFFFFF);
   XDestroyImage(img);
   XCloseDisplay(d);
   return true;
}

bool x_window_geometry(const std::string &display, unsigned long win,
                       int *w, int *h, unsigned long *parent)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   XWindowAttributes attr;
   bool ok = XGetWindowAttributes(d, (Window)win, &attr) != 0;
   if (ok) {
      *w = attr.width;
      *h = attr.height;
      Window root, par, *children = NULL;
      unsigned int count = 0;
      // *w and *h are written before this query, so they may be set even when the result is false.
      if (XQueryTree(d, (Window)win, &root, &par, &children, &count)) {
         *parent = par;
         if (children)
            XFree(children);
      }
      else {
         ok = false;
      }
   }
   XCloseDisplay(d);
   return ok;
}

// Collects, depth-first from w itself, every window whose WM_NAME equals name exactly, mapped or
// not.
static void find_below(Display *d, Window w, const std::string &name,
                       std::vector<unsigned long> *found)
{
   char *wm_name = NULL;
   if (XFetchName(d, w, &wm_name) && wm_name) {
      if (name == wm_name)
         found->push_back(w);
      XFree(wm_name);
   }
   Window root, parent, *children = NULL;
   unsigned int count = 0;
   if (!XQueryTree(d, w, &root, &parent, &children, &count))
      return;
   for (unsigned int i = 0; i < count; i++)
      find_below(d, children[i], name, found);
   if (children)
      XFree(children);
}

pid_t x_foreign_window(const std::string &display, int x, int y, int w, int h,
                       const char *title, unsigned long *win)
{
   int fds[2];

   *win = 0;
   if (pipe(fds) != 0)
      return -1;
   pid_t pid = fork();
   // The child process owns the connection, so the window lasts as long as the child runs; the
   // caller ends it by killing the returned pid.
   if (pid == 0) {
      close(fds[0]);
      Display *d = XOpenDisplay(display.c_str());
      if (!d)
         _exit(1);
      Window made = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, (unsigned)w, (unsigned)h, 0, 0, 0);
      if (title)
         XStoreName(d, made, title);
      XMapWindow(d, made);
      // XSync makes sure the server has made and mapped the window before its id is reported.
      XSync(d, False);
      unsigned long id = (unsigned long)made;
      if (write(fds[1], &id, sizeof(id)) != (ssize_t)sizeof(id))
         _exit(1);
      for (;;)
         pause();
   }
   close(fds[1]);
   unsigned long id = 0;
   // read blocks until the child writes the id; when the child exits first, read gets end of file
   // and *win stays 0, as it does when fork fails and pid is -1.
   if (pid > 0 && read(fds[0], &id, sizeof(id)) == (ssize_t)sizeof(id))
      *win = id;
   close(fds[0]);
   return pid;
}

std::vector<unsigned long> x_find_windows(const std::string &display, const std::string &name)
{
   std::vector<unsigned long> found;
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return found;
   find_below(d, DefaultRootWindow(d), name, &found);
   XCloseDisplay(d);
   return found;
}

unsigned long x_wait_window(const std::string &display, const std::string &name, int timeout_ms)
{
   unsigned long viewable = 0;
   // Each poll opens a fresh connection and keeps the first matching window that is viewable; 0
   // comes back when none became so within timeout_ms.
   wait_until([&] {
      Display *d = XOpenDisplay(display.c_str());
      if (!d)
         return false;
      std::vector<unsigned long> found;
      find_below(d, DefaultRootWindow(d), name, &found);
      for (unsigned long w : found) {
         XWindowAttributes attr;
         if (!viewable && XGetWindowAttributes(d, (Window)w, &attr) && attr.map_state == IsViewable)
            viewable = w;
      }
      XCloseDisplay(d);
      return viewable != 0;
   }, timeout_ms);
   return viewable;
}

bool x_focus_pointer_root(const std::string &display, int timeout_ms)
{
   return x_give_focus(display, PointerRoot, timeout_ms);
}

bool x_focus_within(const std::string &display, unsigned long win, unsigned long *focus)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   Window at = 0;
   int revert;
   XGetInputFocus(d, &at, &revert);
   if (focus)
      *focus = at;
   // PointerRoot counts as within for any win; otherwise the walk goes from the focus window up
   // its ancestors, ending below the root.
   bool within = at == PointerRoot;
   for (Window w = at; !within && w != None && w != PointerRoot;) {
      if (w == (Window)win) {
         within = true;
         break;
      }
      Window root, parent, *children = NULL;
      unsigned int count = 0;
      if (!XQueryTree(d, w, &root, &parent, &children, &count))
         break;
      if (children)
         XFree(children);
      w = parent == root ? None : parent;
   }
   XCloseDisplay(d);
   return within;
}

bool x_give_focus(const std::string &display, unsigned long win, int timeout_ms, std::string *seen)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d) {
      if (seen)
         *seen = "display " + display + " cannot be opened";
      return false;
   }
   // Each poll reads the focus; while it is not on win, it notes where it is ("the focus is on
   // nothing 0x0", for one) and asks again, XSync sending the request before the next poll.
   // RevertToPointerRoot sends the focus to the pointer root if win becomes unviewable.
   bool held = wait_for([&](std::string *note) {
                           Window focus = 0;
                           int revert;
                           XGetInputFocus(d, &focus, &revert);
                           if (focus == (Window)win)
                              return true;
                           char text[64];
                           snprintf(text, sizeof(text), "the focus is on %s0x%lx",
                                    focus == PointerRoot ? "the pointer's root " : focus == None ? "nothing " : "",
                                    (unsigned long)focus);
                           *note = text;
                           XSetInputFocus(d, (Window)win, RevertToPointerRoot, CurrentTime);
                           XSync(d, False);
                           return false;
                        }, timeout_ms, seen);
   XCloseDisplay(d);
   return held;
}

void x_send_close(const std::string &display, unsigned long win)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return;
   XEvent ev;
   memset(&ev, 0, sizeof(ev));
   ev.xclient.type = ClientMessage;
   ev.xclient.window = (Window)win;
   // The event has the shape a window manager sends under WM_PROTOCOLS; data.l[0] names the
   // WM_DELETE_WINDOW protocol.
   ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
   ev.xclient.format = 32;
   ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
   ev.xclient.data.l[1] = CurrentTime;
   // With an empty event mask the event goes to the client that created win.
   XSendEvent(d, (Window)win, False, NoEventMask, &ev);
   XSync(d, False);
   XCloseDisplay(d);
}

// Turns three 6-bit values into 0xRRGGBB, entry[0] in the top byte.
uint32_t x_shown_colour(const unsigned char *entry)
{
   uint32_t rgb = 0;
   for (int k = 0; k < 3; k++) {
      // Each byte is read as signed and clamped to 0..63, then widened to 8 bits by repeating its
      // top bits: 63 gives 255, 32 gives 130, and 0x80 reads as -128 and gives 0.
      int c = (signed char)entry[k];
      c = c < 0 ? 0 : c > 63 ? 63 : c;
      rgb = rgb << 8 | (uint32_t)((c << 2) | (c >> 4));
   }
   return rgb;
}

int xdotool_run(const std::string &display, const std::vector<std::string> &args)
{
   std::vector<std::string> argv = { "xdotool" };
   argv.insert(argv.end(), args.begin(), args.end());
   // Returns run_process's result, with the command limited to 20 seconds.
   return run_process(argv, { "DISPLAY=" + display }, 20000);
}
