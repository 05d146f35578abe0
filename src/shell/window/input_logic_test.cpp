// The window's input bookkeeping: the key latch, the focus ring and the frame pacer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/window/focus_ring.h"
#include "shell/window/frame_pacer.h"
#include "shell/window/key_latch.h"

namespace shell::window {
namespace {

// Each step: the key events that came since the previous frame ('d' down, 'u' up), then one
// frame; the result is whether the frame saw the key held, one character a frame.
std::string frames_seen(const std::vector<std::string>& steps) {
  KeyLatch latch;
  std::string seen;
  // Events are applied before the frame is sampled, so "du" in one step is a tap that is over when
  // the frame looks.
  for (const std::string& events : steps) {
    for (char e : events) {
      if (e == 'd') latch.key_down(27);
      if (e == 'u') latch.key_up(27);
    }
    seen += latch.next_frame().contains(27) ? 'H' : '.';
  }
  return seen;
}

// Traced for "dudu": two presses queue, the first frame reports one, the second is the "up"
// between them, the third reports the other, and the fourth finds the key released.
TEST(KeyLatch, EveryPressReachesAFrameAndTwoPressesStayTwo) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    std::string seen;
  } cases[] = {
      {"a hold counts once", {"d", "", "", "u", ""}, "HHH.."},
      {"a tap between two frames is not lost", {"du", "", ""}, "H.."},
      {"two taps between two frames are two presses", {"dudu", "", "", ""}, "H.H."},
      {"a release and press again before the frame is a new press", {"d", "", "ud", "", "u"}, "HH.H."},
      {"auto-repeat downs while held add nothing", {"d", "d", "d", "u", ""}, "HHH.."},
  };
  for (const Case& c : cases) EXPECT_EQ(frames_seen(c.steps), c.seen) << c.what;
}

TEST(KeyLatch, PendingWhilePressesWaitToBeReported) {
  KeyLatch latch;
  EXPECT_FALSE(latch.pending());
  latch.key_down(27);
  latch.key_up(27);
  // The key is already up here, so only the queued press makes the latch pending.
  EXPECT_TRUE(latch.pending());
  latch.next_frame();
  EXPECT_TRUE(latch.pending()) << "the frame of \"up\" is still to come";
  latch.next_frame();
  EXPECT_FALSE(latch.pending());
}

TEST(FocusRing, TabWrapsBothWaysAndFocusIsDroppedWhenItsObjectGoes) {
  FocusRing ring;
  ring.set_order({4, 7, 9});
  EXPECT_FALSE(ring.visible());
  ring.next();
  EXPECT_EQ(ring.current(), 4u);
  EXPECT_TRUE(ring.visible());
  ring.previous();
  EXPECT_EQ(ring.current(), 9u) << "Shift+Tab from the first goes to the last";
  ring.next();
  EXPECT_EQ(ring.current(), 4u);
  ring.focus(7);
  EXPECT_FALSE(ring.visible()) << "a click focuses without the ring";
  // Moving on from the clicked 7 gives 9: the keyboard continues from where the click put the
  // focus.
  ring.next();
  EXPECT_EQ(ring.current(), 9u);

  ring.set_order({4, 9, 11});
  EXPECT_EQ(ring.current(), 9u) << "still reachable: kept";
  ring.set_order({4, 11});
  EXPECT_FALSE(ring.current().has_value()) << "its panel closed: dropped";
  // With nothing focused, going back starts at the last object, as going forward started at the
  // first.
  ring.previous();
  EXPECT_EQ(ring.current(), 11u);
  ring.set_order({});
  ring.next();
  EXPECT_FALSE(ring.current().has_value());
}

TEST(FramePacer, FramesFallOnTheGridAndALateFrameSkipsWhatItMissed) {
  constexpr platform::TimeNs ms = 1'000'000;
  FramePacer pacer(50);  // 20 ms
  EXPECT_TRUE(pacer.due(0));
  pacer.frame_ran(0);
  EXPECT_EQ(pacer.next_frame(), 20 * ms);
  EXPECT_FALSE(pacer.due(19 * ms));
  // From 5 ms and 1 ns to the slot at 20 ms is 15 ms less 1 ns.
  EXPECT_EQ(pacer.wait(5 * ms + 1), 15 * ms - 1) << "to the nanosecond: the wake-up is neither early nor late";
  // A frame 1 ms late does not shift the grid: the next slot is 40 ms, not 41.
  pacer.frame_ran(21 * ms);
  EXPECT_EQ(pacer.next_frame(), 40 * ms);
  // 95 / 20 + 1 is slot 5, so 100 ms wins over the 60 ms that one more period would give.
  pacer.frame_ran(95 * ms);
  EXPECT_EQ(pacer.next_frame(), 100 * ms) << "no burst of the frames a stall missed";
  // The slot at 100 ms has passed, so the wait is 0 and not negative.
  EXPECT_EQ(pacer.wait(120 * ms), 0);
}

}  // namespace
}  // namespace shell::window
