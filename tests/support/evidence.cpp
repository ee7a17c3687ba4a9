/*
 * Gathers what a failing end-to-end test leaves behind. keep_evidence gets its folder from
 * evidence_folder; for a display it writes the window tree from x_window_list and a 24-bit
 * screenshot built from x_grab pixels, then copies the tail of each output file that exists. Each
 * X helper opens and closes its own connection. Every file is written with write_file, which
 * reports nothing, so the screenshot is checked by reading it back.
 */
#include "tests/support/evidence.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

std::string evidence_folder(const std::string &name)
{
   const char *base = getenv("LUMIDAISY_TEST_ARTIFACTS");
   std::string path = (base && *base) ? base : "test-artifacts";
   std::string leaf = name;
   for (char &c : leaf)
      if (c == '/')
         c = '_';
   path += "/" + leaf;
   for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
      std::string part = path.substr(0, at);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
         return std::string();
   }
   if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
      return std::string();
   return path;
}

static void list_below(Display *d, Window w, Window focus, int depth, std::string *out)
{
   Window root, parent, *children = NULL;
   unsigned int count = 0;
   if (!XQueryTree(d, w, &root, &parent, &children, &count))
      return;
   for (unsigned int i = 0; i < count; i++) {
      XWindowAttributes attr;
      if (!XGetWindowAttributes(d, children[i], &attr))
         continue;
      char *name = NULL;
      XFetchName(d, children[i], &name);
      char line[512];
      // %*s with an empty string indents by two spaces per level of depth.
      snprintf(line, sizeof(line), "%*s0x%lx %s %dx%d+%d+%d \"%s\"%s\n", depth * 2, "",
               (unsigned long)children[i],
               attr.map_state == IsViewable ? "viewable" : attr.map_state == IsUnmapped ? "unmapped" : "unviewable",
               attr.width, attr.height, attr.x, attr.y, name ? name : "", children[i] == focus ? " focus" : "");
      if (name)
         XFree(name);
      *out += line;
      // Each child's subtree is listed before the next sibling, which makes the listing depth
      // first.
      list_below(d, children[i], focus, depth + 1, out);
   }
   if (children)
      XFree(children);
}

std::string x_window_list(const std::string &display)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return "display " + display + " cannot be opened\n";
   Window focus = 0;
   int revert;
   XGetInputFocus(d, &focus, &revert);
   char head[128];
   // The focused window's id is not printed here; list_below marks its line instead.
   snprintf(head, sizeof(head), "display %s, focus %s\n", display.c_str(),
            focus == None ? "none" : focus == PointerRoot ? "pointer root" : "a window (marked)");
   std::string out = head;
   list_below(d, DefaultRootWindow(d), focus, 0, &out);
   XCloseDisplay(d);
   return out;
}

static void put16(std::string *s, unsigned v)
{
   s->push_back((char)(v & 255));
   s->push_back((char)(v >> 8 & 255));
}

static void put32(std::string *s, uint32_t v)
{
   put16(s, v & 0xFFFF);
   put16(s, v >> 16);
}

bool write_screenshot_bmp(const std::string &display, const std::string &path)
{
   Display *d = XOpenDisplay(display.c_str());
   if (!d)
      return false;
   // Only the screen size is read on this connection; the pixels come from x_grab.
   int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
   XCloseDisplay(d);
   std::vector<uint32_t> px;
   if (!x_grab(display, 0, 0, 0, w, h, &px))
      return false;
   // Rows are padded to a multiple of four bytes: w = 5 gives 15 bytes, padded to 16.
   int row = (w * 3 + 3) & ~3;
   std::string bmp = "BM";
   // 54 is the 14-byte file header plus the 40-byte info header, which is also the pixel offset
   // written two fields later.
   put32(&bmp, 54 + (uint32_t)row * h);
   put32(&bmp, 0);
   put32(&bmp, 54);
   put32(&bmp, 40);
   put32(&bmp, (uint32_t)w);
   put32(&bmp, (uint32_t)h);
   put16(&bmp, 1);
   put16(&bmp, 24);
   put32(&bmp, 0);
   put32(&bmp, (uint32_t)row * h);
   // 2835 pixels per metre is about 72 dots per inch.
   put32(&bmp, 2835);
   put32(&bmp, 2835);
   put32(&bmp, 0);
   put32(&bmp, 0);
   // BMP rows are stored bottom-up, so y counts down. Each pixel's low byte goes first, giving the
   // blue-green-red order.
   for (int y = h - 1; y >= 0; y--) {
      for (int x = 0; x < w; x++) {
         uint32_t p = px[(size_t)y * w + x];
         bmp.push_back((char)(p & 255));
         bmp.push_back((char)(p >> 8 & 255));
         bmp.push_back((char)(p >> 16 & 255));
      }
      bmp.append((size_t)(row - w * 3), '\0');
   }
   write_file(path, bmp);
   // write_file reports no error, so success is judged by reading the file back and comparing its
   // size.
   return read_file(path).size() == bmp.size();
}

std::string tail_lines(const std::string &text, int n)
{
   // A final newline is dropped so it does not count as an empty last line. For "a\nb\nc\n" with n
   // = 2, at goes 5, then 3, then 1, and the result is "b\nc\n". When there are fewer than n
   // lines, rfind finds nothing and the whole text is returned.
   size_t at = text.size();
   if (at > 0 && text[at - 1] == '\n')
      at--;
   while (n > 0 && at != std::string::npos && at > 0) {
      at = text.rfind('\n', at - 1);
      n--;
      if (at == std::string::npos)
         return text;
   }
   return n > 0 ? text : text.substr(at + 1);
}

std::string keep_evidence(const std::string &name, const std::string &display,
                          const std::vector<std::string> &files)
{
   std::string dir = evidence_folder(name);
   if (dir.empty()) {
      printf("no folder for the evidence of %s\n", name.c_str());
      return dir;
   }
   if (!display.empty()) {
      std::string windows = x_window_list(display);
      write_file(dir + "/windows.txt", windows);
      if (!write_screenshot_bmp(display, dir + "/screen.bmp"))
         printf("no screenshot of %s\n", display.c_str());
      printf("windows at the failure:\n%s", windows.c_str());
   }
   for (const std::string &file : files) {
      if (!path_exists(file))
         continue;
      size_t slash = file.rfind('/');
      std::string text = tail_lines(read_file(file), 200);
      // Copies are named after the file's last path part, so two files with the same name
      // overwrite each other.
      write_file(dir + "/" + (slash == std::string::npos ? file : file.substr(slash + 1)), text);
   }
   printf("evidence of the failure: %s\n", dir.c_str());
   return dir;
}
