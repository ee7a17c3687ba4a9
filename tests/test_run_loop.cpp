/* The loop every displaying mode runs, without a display: a presenter made
 * here records the loop's calls and plays one event on a clock of its own,
 * which moves only by the waits the loop asks for, so that every step and
 * every frame falls on an exact moment whatever the machine's speed. Each
 * mode's policy, as the mode itself makes it, meets each event at each
 * speed; the steps are checked frame by frame against the gradient turned.
 */
#include "app/policies.h"
#include "app/run.h"
#include "platform/convert.h"
#include "platform/present.h"
#include "scene/scene.h"
#include "settings/config.h"
#include "tests/support/allegro_none.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

/* The time line of every run, in ms of the test's clock from the run's
 * start. The wall clock reads WALL_START then; a wait the loop asks for
 * passes at once, cut short where the time line has something new. */
const long long WALL_START = 1767225600123LL;
const long long EVENT_AT = 1500;       /* the event of the row comes */
const long long UNSEEN_UNTIL = 4000;   /* a hidden or dark stretch ends, seen again */
const long long END_AT = 5500;         /* the display asks the run to end (CLOSED) */
const long long EVENTS_MAX = 200000;   /* more calls of events than this: the loop hangs */

const unsigned long HOST_WINDOW = 0x2a00007;

/* ---- the rows ---- */

/* A mode: its policy as the mode makes it, and what the loop must do
 * under it. */
struct mode_case {
   const char *name;
   run_policy (*policy)(void);
   int target;              /* what the presenter must be opened on */
   unsigned long window;    /* and the window it is given */
   int size;                /* and the fixed size of a window of our own (0: none) */
   bool ends_on_input;      /* input ends the run */
   bool waiting_text;       /* each output shows the waiting text before its picture */
   bool clock_phase;        /* the phase follows the wall clock, else steps count from
                             * the picture's showing */
   int gone_result;         /* the result when the target goes (not the connection) */
};

const mode_case modes[] = {
   { "saver", [] { return saver_policy(); },
     PRESENT_FULL_SCREEN, 0, 0, true, true, false, 1 },
   { "host_window", [] { return host_policy(PRESENT_WINDOW, HOST_WINDOW); },
     PRESENT_WINDOW, HOST_WINDOW, 0, false, false, true, 0 },
   { "own_window", [] { return host_policy(PRESENT_OWN_WINDOW, 0); },
     PRESENT_OWN_WINDOW, 0, 0, false, false, true, 0 },
   { "background", [] { return host_policy(PRESENT_BACKGROUND, 0); },
     PRESENT_BACKGROUND, 0, 0, false, false, true, 1 },
   { "preview_pane", [] { return preview_policy(HOST_WINDOW); },
     PRESENT_WINDOW, HOST_WINDOW, 0, false, false, false, 0 },
   { "preview_own", [] { return preview_policy(0); },
     PRESENT_OWN_WINDOW, 0, PREVIEW_SIZE, false, false, false, 0 },
};

/* The event of a row: the bits the presenter reports from EVENT_AT. GONE
 * and LOST hold once they came, and so does INPUT on the full screen, the
 * one target that takes input; on the others, which take none, it comes
 * once (held, it would leave a run that goes on past it no wait at all).
 * CHANGED comes until outputs is next asked (the outputs change then);
 * EXPOSED once; HIDDEN and DARK until UNSEEN_UNTIL, then EXPOSED once. */
struct event_case {
   const char *name;
   int bits;
};

const event_case events_table[] = {
   { "input", PRESENT_INPUT },
   { "gone", PRESENT_GONE },
   { "lost", PRESENT_GONE | PRESENT_LOST },
   { "changed", PRESENT_CHANGED },
   { "exposed", PRESENT_EXPOSED },
   { "hidden", PRESENT_HIDDEN },
   { "dark", PRESENT_DARK },
};

const int speeds[] = { 25, 100, 400 };

/* ---- the presenter ---- */

/* The outputs: one before a change, the first grown and a second beside
 * it after. */
struct output {
   int id;
   RECT place;
};

const std::vector<output> outputs_before = { { 3, { 0, 0, 16, 12 } } };
const std::vector<output> outputs_after = { { 3, { 0, 0, 20, 15 } }, { 5, { 20, 0, 36, 12 } } };

const int WAITING = -1;   /* a show of the waiting text */
const int UNKNOWN = -2;   /* colours that are no step of the gradient */

/* One call the loop made. */
struct call {
   char kind;        /* 'o' open, 'u' outputs, 'm' monitors, 'e' events, 's' show,
                      * 'p' palette, 'c' close */
   long long at;     /* the test's clock then */
   int id;           /* show: the output */
   int w, h;         /* show: the picture's size; open: the fixed size asked for */
   int turn;         /* show, palette: the gradient's steps the colours show (0..255),
                      * WAITING or UNKNOWN */
   int value;        /* open: the target; events: the wait asked */
   unsigned long window;   /* open: the window */
};

frame_colours turned[256];   /* the gradient turned by 0..255 steps */

long long now;               /* the test's clock */
int row_bits;                /* the row's event */
int opened_on;               /* the target open was given */
bool changed_taken, exposed_taken, input_taken;
long long events_asked;
std::vector<call> calls;

/* test_clock:
 *  The time the loop reads, for its steady and its wall clock alike.
 */
long long test_clock(void)
{
   return WALL_START + now;
}

/* layout_at:
 *  The outputs at t.
 */
const std::vector<output> &layout_at(long long t)
{
   return (row_bits == PRESENT_CHANGED && t >= EVENT_AT) ? outputs_after : outputs_before;
}

/* bits_now:
 *  What the presenter has to report at the test's clock.
 */
int bits_now(void)
{
   int bits = now >= END_AT ? PRESENT_CLOSED : 0;

   if (now < EVENT_AT)
      return bits;
   if (row_bits & (PRESENT_HIDDEN | PRESENT_DARK))
      return bits | (now < UNSEEN_UNTIL ? row_bits : exposed_taken ? 0 : PRESENT_EXPOSED);
   if ((row_bits == PRESENT_CHANGED && changed_taken) || (row_bits == PRESENT_EXPOSED && exposed_taken) ||
       (row_bits == PRESENT_INPUT && opened_on != PRESENT_FULL_SCREEN && input_taken))
      return bits;
   return bits | row_bits;
}

/* turn_of:
 *  The steps by which colours turn the gradient; WAITING for the waiting
 *  text's colours (one colour but index 255), UNKNOWN for any other.
 */
int turn_of(const frame_colours *colours)
{
   for (int k = 0; k < 256; k++)
      if (frame_colours_same(colours, &turned[k]))
         return k;
   for (int i = 1; i < 255; i++)
      if (colours->xrgb[i] != colours->xrgb[0])
         return UNKNOWN;
   return colours->xrgb[255] != colours->xrgb[0] ? WAITING : UNKNOWN;
}

/* new_call:
 *  A call of kind at the test's clock, nothing else filled in.
 */
call new_call(char kind)
{
   call c;
   memset(&c, 0, sizeof(c));
   c.kind = kind;
   c.at = now;
   return c;
}

/* fake_available, fake_open, fake_outputs, fake_monitors:
 *  The presenter is always there and opens on anything (the target and
 *  the window noted); its outputs are the time line's, each one monitor.
 *  Each call is recorded, as are the others'.
 */
bool fake_available(void)
{
   return true;
}

int fake_open(const present_target *t, char *, int)
{
   int target = t->kind;
   call c = new_call('o');
   c.value = target;
   c.window = t->window;
   c.w = t->width;
   c.h = t->height;
   calls.push_back(c);
   opened_on = target;
   return 0;
}

int fake_outputs(int *ids, RECT *places, int max)
{
   calls.push_back(new_call('u'));
   if (now >= EVENT_AT)
      changed_taken = true;
   const std::vector<output> &list = layout_at(now);
   int n = 0;
   for (; n < (int)list.size() && n < max; n++) {
      ids[n] = list[n].id;
      places[n] = list[n].place;
   }
   return n;
}

int fake_monitors(int, RECT *, int)
{
   calls.push_back(new_call('m'));
   return 0;
}

/* fake_events:
 *  Waits, when nothing but a state is to be reported, by moving the clock
 *  on by wait_ms, or less when the time line has something new sooner.
 */
int fake_events(int wait_ms)
{
   call c = new_call('e');
   c.value = wait_ms;
   int bits = bits_now();
   if (!(bits & ~(PRESENT_HIDDEN | PRESENT_DARK)) && wait_ms > 0) {
      long long until = now + wait_ms;
      for (long long at : { EVENT_AT, UNSEEN_UNTIL, END_AT })
         if (at > now && at < until)
            until = at;
      now = until;
      bits = bits_now();
   }
   exposed_taken |= (bits & PRESENT_EXPOSED) != 0;
   input_taken |= (bits & PRESENT_INPUT) != 0;
   c.at = now;
   calls.push_back(c);
   if (++events_asked > EVENTS_MAX)
      bits |= PRESENT_CLOSED;
   return bits;
}

/* fake_show, fake_palette, fake_close:
 *  Recorded, a picture with its output and size, colours as the steps
 *  they turn the gradient by.
 */
void fake_show(int id, BITMAP *pic, const frame_colours *colours)
{
   call c = new_call('s');
   c.id = id;
   c.w = pic->w;
   c.h = pic->h;
   c.turn = turn_of(colours);
   calls.push_back(c);
}

void fake_palette(const frame_colours *colours)
{
   call c = new_call('p');
   c.turn = turn_of(colours);
   calls.push_back(c);
}

void fake_close(void)
{
   calls.push_back(new_call('c'));
}

const presenter fake = {
   "test", fake_available, fake_open, fake_outputs, fake_monitors,
   fake_events, fake_show, fake_palette, fake_close,
};

/* ---- the pace the loop must keep ---- */

/* steps_at:
 *  The whole steps in ms at speed percent of STEPS_PER_SECOND.
 */
long long steps_at(long long ms, int speed_percent)
{
   return ms * STEPS_PER_SECOND * speed_percent / 100000;
}

/* grid_at, grid_slot:
 *  The k-th moment of the frame grid (60 a second, evenly), and the index
 *  of the last one at or before g (0 or more), in ms of the clock the grid
 *  follows.
 */
long long grid_at(long long k)
{
   return (k * 1000 + 59) / 60;
}

long long grid_slot(long long g)
{
   return g * 60 / 1000;
}

/* How the steps follow the time: by the wall clock, or from origin (when
 * the picture was shown, or shown again) on from the steps p held then. */
struct pace {
   bool clock;
   int speed;
   long long origin, base;
};

/* pace_clock: t on the clock the steps and the grid follow. */
long long pace_clock(const pace &m, long long t)
{
   return m.clock ? WALL_START + t : t - m.origin;
}

/* due: the steps p must hold at t (modulo 256 shown). */
long long due(const pace &m, long long t)
{
   return (m.clock ? 0 : m.base) + steps_at(pace_clock(m, t), m.speed);
}

/* slot_before: the last moment of the grid before t (after the origin). */
long long slot_before(const pace &m, long long t)
{
   long long g = pace_clock(m, t);
   return t - g + grid_at(grid_slot(g - 1));
}

/* ---- the checks ---- */

/* unseen_row: whether the row's event hides the picture for a while. */
bool unseen_row(void)
{
   return (row_bits & (PRESENT_HIDDEN | PRESENT_DARK)) != 0;
}

/* whole_moments:
 *  When every output must be shown whole: built at the start, built
 *  again or exposed at the event, seen again after an unseen stretch.
 */
std::vector<long long> whole_moments(bool ends_at_event)
{
   std::vector<long long> whole = { 0 };
   if (!ends_at_event && (row_bits == PRESENT_CHANGED || row_bits == PRESENT_EXPOSED))
      whole.push_back(EVENT_AT);
   if (unseen_row())
      whole.push_back(UNSEEN_UNTIL);
   return whole;
}

/* is_whole_moment: whether at is one of whole. */
bool is_whole_moment(const std::vector<long long> &whole, long long at)
{
   return std::find(whole.begin(), whole.end(), at) != whole.end();
}

/* check_end:
 *  The presenter opened once, first, on the mode's target; closed once,
 *  last; the run's end asked for at ended (the last wait's end).
 */
void check_end(const mode_case &mode, long long ended, bool ends_at_event)
{
   ASSERT_GE(calls.size(), 3u);
   EXPECT_EQ(calls.front().kind, 'o');
   EXPECT_EQ(calls.front().value, mode.target);
   EXPECT_EQ(calls.front().window, mode.window);
   EXPECT_EQ(calls.front().w, mode.size);
   EXPECT_EQ(calls.front().h, mode.size);
   EXPECT_EQ(calls.back().kind, 'c');
   int opens = 0, closes = 0;
   for (const call &c : calls) {
      opens += c.kind == 'o';
      closes += c.kind == 'c';
   }
   EXPECT_EQ(opens, 1);
   EXPECT_EQ(closes, 1);
   EXPECT_EQ(ended, ends_at_event ? EVENT_AT : END_AT) << "the run ended at the wrong moment";
}

/* check_whole_pictures:
 *  Whole pictures only at the moments that need them, each output's at
 *  its size then; the waiting text first on each output built, where the
 *  mode shows it, and nowhere else.
 */
void check_whole_pictures(const mode_case &mode, const std::vector<long long> &whole)
{
   for (const call &c : calls) {
      if (c.kind != 's')
         continue;
      EXPECT_NE(c.turn, UNKNOWN) << "a show at " << c.at << " in colours of no step";
      EXPECT_TRUE(is_whole_moment(whole, c.at)) << "output " << c.id << " shown whole at " << c.at;
      EXPECT_TRUE(c.turn != WAITING || mode.waiting_text) << "the waiting text at " << c.at;
      bool fits = false;
      for (const output &o : layout_at(c.at))
         fits |= o.id == c.id && o.place.right - o.place.left == c.w &&
                 o.place.bottom - o.place.top == c.h;
      EXPECT_TRUE(fits) << "output " << c.id << " shown a " << c.w << "x" << c.h
                        << " picture at " << c.at;
   }
   for (long long at : whole) {
      bool built = at == 0 || (row_bits == PRESENT_CHANGED && at == EVENT_AT);
      for (const output &o : layout_at(at)) {
         bool waited = false, shown = false;
         for (const call &c : calls) {
            if (c.kind != 's' || c.at != at || c.id != o.id)
               continue;
            if (c.turn == WAITING)
               waited |= !shown;
            else
               shown = true;
         }
         EXPECT_TRUE(shown) << "output " << o.id << " not shown whole at " << at;
         if (built) {
            EXPECT_EQ(waited, mode.waiting_text) << "the waiting text on output " << o.id
                                                 << " before its picture at " << at;
         }
      }
   }
}

/* check_nothing_unshown:
 *  Between the frame at a (due steps then) and the moment b, no step came
 *  due on a moment of the grid that went undrawn.
 */
void check_nothing_unshown(const pace &m, const call &a, long long a_due, long long b,
                           const char *what)
{
   long long s = slot_before(m, b);
   EXPECT_TRUE(s <= a.at || due(m, s) == a_due)
      << "a step due at " << s << " unshown until " << what << " at " << b;
}

/* check_steps:
 *  Every frame in the colours of the gradient turned by the steps due
 *  then; a palette frame only for a new step and on the grid (one drawn at
 *  once where whole pictures were shown aside); no step due on a moment
 *  of the grid left undrawn until later; nothing drawn while unseen; p
 *  holding the last frame's steps at the end.
 */
void check_steps(const mode_case &mode, const std::vector<long long> &whole, long long ended)
{
   const bool unseen = unseen_row();
   pace m = { mode.clock_phase, speed, 0, 0 };
   const call *last = nullptr;   /* the frame before */
   long long last_due = 0;

   for (const call &c : calls) {
      if ((c.kind != 's' && c.kind != 'p') || c.turn == WAITING)
         continue;
      if (unseen && c.at >= EVENT_AT && c.at < UNSEEN_UNTIL) {
         ADD_FAILURE() << "drawn at " << c.at << " while nothing can be seen";
         continue;
      }
      if (last && unseen && last->at < EVENT_AT && c.at >= UNSEEN_UNTIL) {
         /* seen again, a run on the steady clock goes on one step on from
          * where it stopped (it was far behind), the steps counting anew */
         check_nothing_unshown(m, *last, last_due, EVENT_AT, "the picture went unseen");
         if (!m.clock) {
            m.base = last_due + 1;
            m.origin = UNSEEN_UNTIL;
         }
      }
      else if (last && c.at > last->at) {
         check_nothing_unshown(m, *last, last_due, c.at, "a frame");
      }
      if (row_bits == PRESENT_CHANGED && !m.clock && c.at >= EVENT_AT && m.origin < EVENT_AT) {
         /* built again: the steps count anew from the new pictures' showing */
         m.base = last_due;
         m.origin = EVENT_AT;
      }
      long long d = due(m, c.at);
      EXPECT_EQ(c.turn, (int)(d % 256)) << (c.kind == 's' ? "a show" : "a palette frame")
                                        << " at " << c.at;
      if (c.kind == 'p' && !is_whole_moment(whole, c.at)) {
         EXPECT_EQ(grid_at(grid_slot(pace_clock(m, c.at))), pace_clock(m, c.at))
            << "a palette frame off the grid at " << c.at;
         EXPECT_TRUE(last && d > last_due) << "a palette frame without a step at " << c.at;
      }
      last = &c;
      last_due = d;
   }
   ASSERT_TRUE(last != nullptr) << "nothing drawn";
   check_nothing_unshown(m, *last, last_due, ended, "the end");
   frame_colours held;
   palette_to_xrgb(p, held.xrgb);
   clamp_palette(p, held.pal);
   EXPECT_EQ(turn_of(&held), (int)(last_due % 256)) << "p at the end";
}

/* check_sleeps_unseen:
 *  While nothing can be seen the loop waits for what comes, and does not
 *  wake on its own.
 */
void check_sleeps_unseen(void)
{
   int asked = 0;
   for (const call &c : calls)
      asked += c.kind == 'e' && c.at >= EVENT_AT && c.at < UNSEEN_UNTIL;
   EXPECT_LE(asked, 2) << "the loop woke while nothing could be seen";
}

/* ---- the test ---- */

/* PrintTo, row_name: a row by its names (and speed). */
void PrintTo(const mode_case &c, std::ostream *os)
{
   *os << c.name;
}

void PrintTo(const event_case &c, std::ostream *os)
{
   *os << c.name;
}

class RunLoop : public ::testing::TestWithParam<std::tuple<mode_case, event_case, int>> {
 protected:
   void SetUp() override
   {
      ASSERT_TRUE(init_allegro_none());
      load_default_settings();
      speed = std::get<2>(GetParam());
      build_palette();
      for (int k = 0; k < 256; k++) {
         palette_to_xrgb(p, turned[k].xrgb);
         clamp_palette(p, turned[k].pal);
         ss_rotate();
      }
      /* a step is known by its colours alone */
      for (int k = 1; k < 256; k++)
         ASSERT_FALSE(frame_colours_same(&turned[0], &turned[k])) << "turned by " << k;

      row_bits = std::get<1>(GetParam()).bits;
      now = 0;
      opened_on = -1;
      changed_taken = exposed_taken = input_taken = false;
      events_asked = 0;
      calls.clear();
   }
};

TEST_P(RunLoop, PacesShowsAndEnds)
{
   const mode_case &mode = std::get<0>(GetParam());
   const run_policy policy = mode.policy();
   const bool ends_at_event = (row_bits & PRESENT_GONE) ||
                              (row_bits == PRESENT_INPUT && mode.ends_on_input);

   run_set_clock(test_clock);
   int result = run_scenes(&fake, &policy);
   run_set_clock(NULL);

   ASSERT_LE(events_asked, EVENTS_MAX) << "the loop never ended";
   EXPECT_EQ(result, (row_bits & PRESENT_LOST)   ? 1
                     : (row_bits & PRESENT_GONE) ? mode.gone_result
                                                 : 0);
   long long ended = 0;
   for (const call &c : calls)
      if (c.kind == 'e')
         ended = c.at;
   std::vector<long long> whole = whole_moments(ends_at_event);
   check_end(mode, ended, ends_at_event);
   check_whole_pictures(mode, whole);
   check_steps(mode, whole, ended);
   if (unseen_row())
      check_sleeps_unseen();
}

std::string row_name(const ::testing::TestParamInfo<RunLoop::ParamType> &info)
{
   return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
          std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Table, RunLoop,
                         ::testing::Combine(::testing::ValuesIn(modes),
                                            ::testing::ValuesIn(events_table),
                                            ::testing::ValuesIn(speeds)),
                         row_name);

}  // namespace
