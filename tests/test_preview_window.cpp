/* The preview's window procedure and the window layer under it, driven
 * message by message on a private X server.
 */
#include <gtest/gtest.h>

#include "app/modes.h"
#include "app/preview.h"
#include "platform/system.h"
#include "platform/winapi.h"
#include "platform/x11/display.h"
#include "scene/scene.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// The preview window and its bitmap are W x H; each host made for it is W+20 x H+10, so the child
// covers only part of its parent.
const int W = 40, H = 30;

xvfb_server server;
// This connection is separate from the one the window layer opens (x11_display()), so windows,
// exposures and client messages made through it reach the layer as if from another program.
Display *host;    /* the test's own connection, standing in for the host */

// Runs once around all tests: it starts the private server, points DISPLAY at it before any test
// creates a window, opens the host connection, and installs the library with no system driver and
// a timer that needs no hardware.
class x_environment : public ::testing::Environment {
 public:
   void SetUp() override
   {
      ASSERT_TRUE(xvfb_start(&server, 320, 240, 24));
      setenv("DISPLAY", server.display.c_str(), 1);
      host = XOpenDisplay(server.display.c_str());
      ASSERT_NE(host, nullptr);
      ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
      ASSERT_EQ(install_timer_without_hardware(), 0);
   }
   void TearDown() override
   {
      // host may still be null when SetUp failed after the server started.
      if (host)
         XCloseDisplay(host);
      xvfb_stop(&server);
   }
};

// Registering at static initialization makes the environment run before the first test; gtest owns
// the new object, and the pointer is kept only so the call happens.
const ::testing::Environment *const env =
   ::testing::AddGlobalTestEnvironment(new x_environment);

/* clamp6:
 *  A palette byte as the screen must show it: signed, clamped to 0..63.
 */
int clamp6(unsigned char byte)
{
   // The cast makes bytes 128..255 negative, so 200 reads as -56 and gives 0, 255 reads as -1 and
   // gives 0, and 64 gives 63.
   int v = (signed char)byte;
   return v < 0 ? 0 : v > 63 ? 63 : v;
}

/* Messages a plain test window has received. */
std::vector<MSG> received;

// Keeps the window, message and wParam of each call (lParam is not kept), then hands the message
// to the default procedure so creation and destruction go on as usual.
LRESULT recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
   MSG m;
   memset(&m, 0, sizeof(m));
   m.hwnd = window;
   m.message = message;
   m.wParam = wparam;
   received.push_back(m);
   return DefWindowProcA(window, message, wparam, lparam);
}

void register_classes(void)
{
   // Classes are registered once per process and shared by both fixtures; a failed ASSERT returns
   // before done is set, so a later test tries again.
   static bool done;
   if (done)
      return;
   WNDCLASSA wc;
   memset(&wc, 0, sizeof(wc));
   wc.style = CS_HREDRAW | CS_VREDRAW;
   wc.lpfnWndProc = preview_wnd_proc;
   wc.lpszClassName = "sspreview";
   ASSERT_NE(RegisterClassA(&wc), 0);
   wc.lpfnWndProc = recording_proc;
   wc.lpszClassName = "probe";
   ASSERT_NE(RegisterClassA(&wc), 0);
   done = true;
}

Window make_host(int w, int h)
{
   Window win = XCreateSimpleWindow(host, DefaultRootWindow(host), 10, 10, (unsigned)w,
                                    (unsigned)h, 0, 0, 0);
   XMapWindow(host, win);
   // XSync makes the window exist on the server before its id is handed to the layer, which uses
   // the id from another connection.
   XSync(host, False);
   return win;
}

/* next_message:
 *  GetMessageA until a message of the wanted kind (or the quit) arrives,
 *  dispatching the others on the way.
 */
MSG next_message(UINT wanted)
{
   // Bounded at 1000 messages so a missing message fails the test instead of hanging it; on a quit
   // (GetMessageA false) it returns the quit at once, and on failure it returns the last message
   // seen.
   MSG m;
   for (int i = 0; i < 1000; i++) {
      BOOL more = GetMessageA(&m, 0, 0, 0);
      if (m.message == wanted || !more)
         return m;
      DispatchMessageA(&m);
   }
   ADD_FAILURE() << "message " << wanted << " never came";
   return m;
}

/* The preview's window in a host window, over a picture of known indices
 * and a palette whose entries all differ. */
class PreviewProc : public ::testing::Test {
 protected:
   Window parent = 0;
   HWND window = 0;

   void SetUp() override
   {
      register_classes();
      // Starting state for every test: direction 1, pixel (x, y) holding index (x*7 + y*11) mod
      // 256, and a palette where (r, g) fixes i because i = 4*g + r mod 4; entry 65, for example,
      // is (1, 16, 62).
      direction = 1;
      buffer = create_bitmap(W, H);
      ASSERT_NE(buffer, nullptr);
      for (int y = 0; y < H; y++)
         for (int x = 0; x < W; x++)
            buffer->line[y][x] = (unsigned char)(x * 7 + y * 11);
      for (int i = 0; i < 256; i++) {
         p[i].r = (unsigned char)(i % 64);
         p[i].g = (unsigned char)(i / 4);
         p[i].b = (unsigned char)(63 - i % 64);
         p[i].filler = 0;
      }
      parent = make_host(W + 20, H + 10);
      // The X window id of the host is passed straight as the parent HWND.
      window = CreateWindowExA(0, "sspreview", NULL, WS_CHILD, 0, 0, W, H, parent, NULL,
                               NULL, NULL);
      ASSERT_NE(window, 0u);
   }

   void TearDown() override
   {
      // The timer may already be gone; the result is ignored.
      KillTimer(window, 1);
      // Destroying the parent from the host connection destroys the child too; dispatching its
      // WM_DESTROY lets the procedure post its quit, which the GetMessageA below takes so the next
      // test starts with an empty queue.
      XDestroyWindow(host, parent);
      XSync(host, False);
      /* Let the layer see the end of the window and release it. */
      MSG m = next_message(WM_DESTROY);
      if (m.message == WM_DESTROY)
         DispatchMessageA(&m);
      GetMessageA(&m, 0, 0, 0);   /* the quit the procedure posted */
      destroy_bitmap(buffer);
      buffer = NULL;
   }

   std::vector<uint32_t> shown(void)
   {
      std::vector<uint32_t> pixels;
      // Flushing the layer's own connection makes its drawing reach the server before the grab
      // reads it back.
      XSync(x11_display(), False);
      EXPECT_TRUE(x_grab(server.display, window, 0, 0, W, H, &pixels));
      return pixels;
   }
};

TEST_F(PreviewProc, CreationStartsTimerOne)
{
   MSG m = next_message(WM_TIMER);
   EXPECT_EQ(m.hwnd, window);
   EXPECT_EQ(m.wParam, 1u);
   EXPECT_TRUE(KillTimer(window, 1));    /* it was there to kill */
}

// Any timer id steps the palette (0 and 77 as well as 1); direction 1 moves old entry 0 to 255, so
// p[i] becomes before[(i + 1) % 256], while direction 0 and -1 both move it to 1, so p[0] becomes
// before[255].
TEST_F(PreviewProc, EveryTickStepsOnceAndAsksForPaint)
{
   struct tick_case {
      WPARAM id;
      int direction;
      int shift;      /* where the old entry 0 lands */
   };
   const tick_case cases[] = {
      { 1, 1, 255 }, { 0, 1, 255 }, { 77, 1, 255 }, { 1, 0, 1 }, { 5, -1, 1 },
   };

   // With the timer killed only the sent ticks step, and the first paint is done here so each
   // WM_PAINT taken below comes from a tick.
   KillTimer(window, 1);
   UpdateWindow(window);        /* the window's first paint */
   for (const tick_case &c : cases) {
      SCOPED_TRACE(testing::Message() << "id " << c.id << " direction " << c.direction);
      PALETTE before;
      memcpy(before, p, sizeof(PALETTE));
      direction = c.direction;

      EXPECT_EQ(SendMessageA(window, WM_TIMER, c.id, 0), 0);

      for (int i = 0; i < 256; i++) {
         const RGB &want = before[(i - c.shift + 256) % 256];
         ASSERT_EQ(memcmp(&p[i], &want, sizeof(RGB)), 0) << "entry " << i;
      }
      EXPECT_EQ(memcmp(&_current_palette[0], &p[0], sizeof(RGB)), 0);  /* uploaded */

      // Each tick must queue exactly a paint for the window; dispatching it leaves the queue empty
      // for the next case.
      MSG m;
      ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
      EXPECT_EQ(m.message, (UINT)WM_PAINT);
      EXPECT_EQ(m.hwnd, window);
      DispatchMessageA(&m);
   }
}

/* A tick owes speed hundredths of a step: at 25 every fourth tick steps,
 * at 400 each steps four times; with smooth the palette uploaded between
 * two steps is the blend the way into the next step that is owed, and p
 * holds whole steps. */
TEST_F(PreviewProc, TicksFollowTheSpeed)
{
   // Rotations add up over the ticks of one case and are counted from that case's starting
   // palette; p[i] equal to before[(i + r) % 256] is r steps in direction 1.
   struct speed_case {
      int speed, smooth;
      std::vector<int> rotations;   /* p's turn after each tick */
   };
   const speed_case cases[] = {
      { 25, 0, { 0, 0, 0, 1 } }, { 50, 0, { 0, 1 } }, { 200, 0, { 2, 4 } }, { 400, 0, { 4 } },
      { 25, 1, { 0, 0, 0, 1 } }, { 400, 1, { 4 } },
   };
   KillTimer(window, 1);
   UpdateWindow(window);
   direction = 1;
   for (const speed_case &c : cases) {
      SCOPED_TRACE(testing::Message() << "speed " << c.speed << " smooth " << c.smooth);
      PALETTE before, expected;
      memcpy(before, p, sizeof(PALETTE));
      speed = c.speed;
      smooth = c.smooth;
      for (size_t t = 0; t < c.rotations.size(); t++) {
         EXPECT_EQ(SendMessageA(window, WM_TIMER, 1, 0), 0);
         for (int i = 0; i < 256; i++)
            ASSERT_EQ(memcmp(&p[i], &before[(i + c.rotations[t]) % 256], sizeof(RGB)), 0)
               << "tick " << t << " entry " << i;
         // The part of a step left over after this tick: at speed 25 after the third tick (t = 2)
         // it is 3*25 % 100 = 75; at speed 200 it is always 0.
         int owed = (int)(t + 1) * c.speed % 100;
         if (c.smooth)
            blend_step(p, owed * BLEND_ONE / 100, expected);
         else
            clamp_palette(p, expected);
         for (int i = 0; i < 256; i++)
            ASSERT_TRUE(_current_palette[i].r == expected[i].r && _current_palette[i].g == expected[i].g &&
                        _current_palette[i].b == expected[i].b)
               << "tick " << t << " entry " << i << " uploaded";
         MSG m;
         ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
         DispatchMessageA(&m);
      }
   }
   // speed and smooth are globals shared with later tests, so they go back to 100 and 0.
   speed = 100;
   smooth = 0;
}

TEST_F(PreviewProc, PaintShowsPaletteAndNeverSteps)
{
   /* Out-of-range bytes read as signed and clamped: 255 is -1, 64 too big. */
   p[3].r = 255;
   p[3].g = 64;
   p[3].b = 200;
   p[4].r = 63;
   p[4].g = 0;
   p[4].b = 100;
   buffer->line[0][0] = 3;
   buffer->line[0][1] = 4;

   // The two pixels at (0, 0) and (1, 0) use entries 3 and 4, whose out-of-range bytes test the
   // clamping; painting twice checks that a paint never moves p.
   KillTimer(window, 1);
   ShowWindow(window, SW_SHOW);
   XSync(host, False);
   PALETTE before;
   memcpy(before, p, sizeof(PALETTE));

   for (int paint = 0; paint < 2; paint++) {
      SendMessageA(window, WM_PAINT, 0, 0);
      ASSERT_EQ(memcmp(before, p, sizeof(PALETTE)), 0) << "paint " << paint;
   }

   std::vector<uint32_t> pixels = shown();
   ASSERT_EQ(pixels.size(), (size_t)(W * H));
   EXPECT_EQ(pixels[0], 0x00FF00u);   /* (-1, 64, -56) -> (0, 63, 0) */
   EXPECT_EQ(pixels[1], 0xFF00FFu);   /* (63, 0, 100) -> (63, 0, 63) */
   // Row 0 starts at x = 2 because its first two pixels are checked above; every other pixel must
   // be its entry's clamped 6-bit value scaled through _rgb_scale_6.
   for (int y = 0; y < H; y++)
      for (int x = (y == 0) ? 2 : 0; x < W; x++) {
         const RGB &c = p[buffer->line[y][x]];
         uint32_t want = ((uint32_t)_rgb_scale_6[clamp6(c.r)] << 16) |
                         ((uint32_t)_rgb_scale_6[clamp6(c.g)] << 8) |
                         (uint32_t)_rgb_scale_6[clamp6(c.b)];
         ASSERT_EQ(pixels[(size_t)y * W + x], want) << "pixel " << x << "," << y;
      }
}

TEST_F(PreviewProc, DestroyStopsTimerAndQuitsWithZero)
{
   struct end_case {
      const char *how;
      bool host_destroys_parent;
   };
   const end_case cases[] = { { "own window destroyed", false }, { "host destroys parent", true } };

   // The first case destroys the fixture's window itself; the second makes a new one in the same
   // parent, which is still there because only the child was destroyed, and then destroys that
   // parent from the host.
   for (const end_case &c : cases) {
      SCOPED_TRACE(c.how);
      if (!window) {
         window = CreateWindowExA(0, "sspreview", NULL, WS_CHILD, 0, 0, W, H, parent, NULL,
                                  NULL, NULL);
         ASSERT_NE(window, 0u);
      }
      if (c.host_destroys_parent) {
         XDestroyWindow(host, parent);
         XSync(host, False);
      }
      else {
         ASSERT_TRUE(DestroyWindow(window));
      }
      MSG m = next_message(WM_DESTROY);
      ASSERT_EQ(m.message, (UINT)WM_DESTROY);
      EXPECT_EQ(m.hwnd, window);
      DispatchMessageA(&m);
      // After WM_DESTROY the procedure has already killed timer 1 and posted a quit whose code is
      // 0.
      EXPECT_FALSE(KillTimer(window, 1));  /* already stopped */
      EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
      EXPECT_EQ(m.message, (UINT)WM_QUIT);
      EXPECT_EQ(m.wParam, 0u);
      window = 0;
   }
   // A new host and window are made so TearDown has a parent to destroy and a WM_DESTROY to wait
   // for.
   parent = make_host(W + 20, H + 10);
   window = CreateWindowExA(0, "sspreview", NULL, WS_CHILD, 0, 0, W, H, parent, NULL, NULL,
                            NULL);
}

/* The layer on its own, with a window that records what it gets. */
class WindowLayer : public ::testing::Test {
 protected:
   void SetUp() override
   {
      register_classes();
      received.clear();
   }
};

TEST_F(WindowLayer, ChildCoversParentFromOrigin)
{
   Window parent = make_host(123, 45);
   RECT rc;
   // GetClientRect accepts a window made by another connection and reports its size from the
   // origin.
   ASSERT_TRUE(GetClientRect(parent, &rc));
   EXPECT_EQ(rc.left, 0);
   EXPECT_EQ(rc.top, 0);
   EXPECT_EQ(rc.right, 123);
   EXPECT_EQ(rc.bottom, 45);

   HWND w = CreateWindowExA(0, "probe", NULL, WS_CHILD, 0, 0, rc.right, rc.bottom, parent,
                            NULL, NULL, NULL);
   ASSERT_NE(w, 0u);
   ASSERT_EQ(received.size(), 1u);
   // WM_CREATE is delivered inside CreateWindowExA and is the only message received before it
   // returns.
   EXPECT_EQ(received[0].message, (UINT)WM_CREATE);   /* during creation */

   Window root, par, *children = NULL;
   unsigned count = 0;
   // The HWND is itself an X window id, so the host connection can query its parent and geometry
   // directly.
   ASSERT_TRUE(XQueryTree(host, (Window)w, &root, &par, &children, &count));
   if (children)
      XFree(children);
   EXPECT_EQ(par, parent);
   int x, y;
   unsigned cw, ch, border, depth;
   ASSERT_TRUE(XGetGeometry(host, (Window)w, &root, &x, &y, &cw, &ch, &border, &depth));
   EXPECT_EQ(x, 0);
   EXPECT_EQ(y, 0);
   EXPECT_EQ(cw, 123u);
   EXPECT_EQ(ch, 45u);

   DestroyWindow(w);
   MSG m = next_message(WM_DESTROY);
   EXPECT_EQ(m.hwnd, w);
   DispatchMessageA(&m);
   XDestroyWindow(host, parent);
   XSync(host, False);
}

TEST_F(WindowLayer, MissingWindowsAreRefused)
{
   // No window on this server has this id.
   const HWND missing = 0x3ffffffe;
   RECT rc = { 1, 2, 3, 4 };
   EXPECT_FALSE(GetClientRect(missing, &rc));
   // On failure GetClientRect leaves right and bottom at 0 instead of the values put in before the
   // call.
   EXPECT_EQ(rc.right, 0);
   EXPECT_EQ(rc.bottom, 0);
   EXPECT_EQ(CreateWindowExA(0, "probe", NULL, WS_CHILD, 0, 0, 10, 10, missing, NULL, NULL,
                             NULL), 0u);
   EXPECT_EQ(CreateWindowExA(0, "no such class", NULL, WS_CHILD, 0, 0, 10, 10,
                             GetDesktopWindow(), NULL, NULL, NULL), 0u);
   EXPECT_TRUE(received.empty());   /* nothing was created */
}

TEST_F(WindowLayer, PaintsCoalesceAndTimersStopWhenKilled)
{
   // A parent of 0 makes a top-level window.
   HWND w = CreateWindowExA(0, "probe", "probe", WS_OVERLAPPED, 0, 0, 20, 20, 0, NULL,
                            NULL, NULL);
   ASSERT_NE(w, 0u);
   ShowWindow(w, SW_SHOW);
   // The first exposure is handled here so it is not counted among the paints below.
   UpdateWindow(w);
   XSync(x11_display(), False);

   /* A fast timer ticks; once killed, a slow sentinel timer is next. */
   ASSERT_NE(SetTimer(w, 5, 5, NULL), 0u);
   MSG m = next_message(WM_TIMER);
   EXPECT_EQ(m.wParam, 5u);
   EXPECT_TRUE(KillTimer(w, 5));

   /* Exposures and repaint requests in any number make one paint. */
   for (int i = 0; i < 3; i++) {
      XClearArea(host, (Window)w, 0, 0, 0, 0, True);
      InvalidateRect(w, NULL, FALSE);
   }
   XSync(host, False);
   XSync(x11_display(), False);   /* the exposures are in our queue now */
   // The 200 ms sentinel arrives after every paint already queued, so the loop counts exactly the
   // paints that the three exposures and three invalidations produced.
   ASSERT_NE(SetTimer(w, 6, 200, NULL), 0u);
   int paints = 0;
   for (;;) {
      ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
      if (m.message == WM_TIMER)
         break;
      EXPECT_EQ(m.message, (UINT)WM_PAINT);
      paints++;
      DispatchMessageA(&m);
   }
   EXPECT_EQ(paints, 1);
   EXPECT_EQ(m.wParam, 6u);
   KillTimer(w, 6);

   /* The window manager's close request becomes WM_CLOSE, then the end. */
   XEvent ev;
   memset(&ev, 0, sizeof(ev));
   // This is the close request a window manager sends; the layer turns it into WM_CLOSE, and the
   // default procedure answers that with a destroy.
   ev.xclient.type = ClientMessage;
   ev.xclient.window = (Window)w;
   ev.xclient.message_type = XInternAtom(host, "WM_PROTOCOLS", False);
   ev.xclient.format = 32;
   ev.xclient.data.l[0] = (long)XInternAtom(host, "WM_DELETE_WINDOW", False);
   XSendEvent(host, (Window)w, False, NoEventMask, &ev);
   XSync(host, False);
   m = next_message(WM_CLOSE);
   ASSERT_EQ(m.message, (UINT)WM_CLOSE);
   DispatchMessageA(&m);
   m = next_message(WM_DESTROY);
   ASSERT_EQ(m.message, (UINT)WM_DESTROY);
   EXPECT_EQ(m.hwnd, w);
   DispatchMessageA(&m);
   EXPECT_FALSE(InvalidateRect(w, NULL, FALSE));   /* released */
}

// Entries 10..14 hold the cases; row 0 uses them in order and row 1 mirrored, so pixel 2n-1-i is
// row 1 column n-1-i and shows each colour a second time. A case such as (200, 127, 0) reads as
// (-56, 127, 0) and clamps to (0, 63, 0).
TEST_F(WindowLayer, DrawTranslatesThroughCurrentPaletteClamped)
{
   /* The library's palette as set without the program's clamping. */
   const struct { RGB raw; uint32_t shown; } cases[] = {
      { { 63, 0, 0, 0 }, 0xFF0000u },
      { { 0, 63, 63, 0 }, 0x00FFFFu },
      { { 255, 64, 128, 0 }, 0x00FF00u },   /* -1 -> 0, 64 -> 63, -128 -> 0 */
      { { 200, 127, 0, 0 }, 0x00FF00u },
      { { 0, 0, 0, 0 }, 0x000000u },
   };
   const int n = (int)(sizeof(cases) / sizeof(cases[0]));

   HWND w = CreateWindowExA(0, "probe", "probe", WS_OVERLAPPED, 0, 0, n, 2, 0, NULL, NULL,
                            NULL);
   ASSERT_NE(w, 0u);
   ShowWindow(w, SW_SHOW);
   BITMAP *bmp = create_bitmap(n, 2);
   ASSERT_NE(bmp, nullptr);
   PALETTE pal;
   memset(pal, 0, sizeof(pal));
   for (int i = 0; i < n; i++) {
      pal[10 + i] = cases[i].raw;
      bmp->line[0][i] = bmp->line[1][n - 1 - i] = (unsigned char)(10 + i);
   }
   set_palette(pal);

   PAINTSTRUCT ps;
   HDC dc = BeginPaint(w, &ps);
   ASSERT_NE(dc, nullptr);
   draw_to_hdc(dc, bmp, 0, 0);
   EndPaint(w, &ps);
   XSync(x11_display(), False);

   std::vector<uint32_t> pixels;
   ASSERT_TRUE(x_grab(server.display, w, 0, 0, n, 2, &pixels));
   for (int i = 0; i < n; i++) {
      EXPECT_EQ(pixels[(size_t)i], cases[i].shown) << "case " << i;
      EXPECT_EQ(pixels[(size_t)(2 * n - 1 - i)], cases[i].shown) << "case " << i << " mirrored";
   }

   destroy_bitmap(bmp);
   DestroyWindow(w);
   MSG m = next_message(WM_DESTROY);
   DispatchMessageA(&m);
}

TEST_F(WindowLayer, LibraryTimerRunsWithoutHardware)
{
   // volatile makes the wait reread the counter that the library's timer callback changes; the
   // local struct provides a plain function pointer for install_int.
   static volatile int ticks;
   struct local {
      static void tick(void) { ticks++; }
   };
   ticks = 0;
   // The callback is installed with a period of 1 and has 30 seconds to run three times.
   ASSERT_EQ(install_int(local::tick, 1), 0);
   std::string seen;
   wait_for([&](std::string *note) {
      *note = std::to_string(ticks) + " ticks";
      return ticks >= 3;
   }, 30000, &seen);
   remove_int(local::tick);
   EXPECT_GE(ticks, 3) << "the library's timer never ran: " << seen;
}

TEST_F(WindowLayer, QuitEndsTheLoopWithItsCode)
{
   // The quit is queued, so GetMessageA returns false and carries the code in wParam.
   PostQuitMessage(7);
   MSG m;
   EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
   EXPECT_EQ(m.message, (UINT)WM_QUIT);
   EXPECT_EQ(m.wParam, 7u);
}

}  /* namespace */
