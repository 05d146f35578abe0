// The due-work rules of the frame loop, on the scheduler itself and through the runtime's
// repeating invocations.
#include "platform/scheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"
#include "platform/testing/runtime_fixture.h"

namespace platform {
namespace {

constexpr TimeNs kSecond = kNsPerSecond;

// One run of the scheduler: each entry is scheduled as given, then run_due(now) runs once per
// frame time; `fired` is what ran, frame by frame ("|" between frames).
struct Entry {
  std::string name;
  // Absolute time in nanoseconds, on the same scale as the frame times, not an offset from the
  // previous frame.
  TimeNs due;
  // What the entry does when it fires: schedule another entry (due at `then_due`), or cancel
  // the entry named `cancels`.
  std::string then_adds;
  TimeNs then_due = 0;
  // Empty means no cancel, just as an empty `then_adds` means nothing is added.
  std::string cancels;
};

Entry plain(std::string name, TimeNs due) { return Entry{std::move(name), due, "", 0, ""}; }
Entry adding(std::string name, TimeNs due, std::string adds, TimeNs adds_due) {
  return Entry{std::move(name), due, std::move(adds), adds_due, ""};
}
Entry cancelling(std::string name, TimeNs due, std::string cancels) {
  return Entry{std::move(name), due, "", 0, std::move(cancels)};
}

struct SchedulerCase {
  const char* rule;
  std::vector<Entry> entries;
  std::vector<TimeNs> frames;
  std::string fired;
};

class SchedulerRun {
 public:
  // Entries are scheduled in list order, so their place in the list decides ties between equal due
  // times.
  explicit SchedulerRun(const std::vector<Entry>& entries) : entries_(entries) {
    for (const Entry& e : entries) add(e);
  }
  // The separator goes in before each frame but the first, even when nothing fires. Frames
  // {kSecond - 1, kSecond} with one entry due at kSecond therefore give "|a", and an idle last
  // frame leaves a trailing "|".
  std::string run(const std::vector<TimeNs>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (i > 0) fired_ += "|";
      scheduler_.run_due(frames[i]);
    }
    return fired_;
  }

 private:
  void add(const Entry& e) {
    // The callback holds its own copy of the entry, because `add` is also called with a temporary
    // that is gone before the callback fires. It also holds `this`, so the object must stay in
    // place while entries are pending.
    keys_[e.name] = scheduler_.add(e.due, [this, e] {
      fired_ += fired_.empty() || fired_.back() == '|' ? e.name : " " + e.name;
      // The key is looked up at firing time, so an entry can cancel one listed after it. Keys of
      // entries that already ran stay in the map, which lets a case cancel finished work; a name
      // never scheduled would make `at` throw.
      if (!e.cancels.empty()) scheduler_.cancel(keys_.at(e.cancels));
      // The added entry is a plain one, so the chain ends after one step. For "a" adding "a" at 0,
      // the first frame fires the original, the second fires the copy, and a third would fire
      // nothing.
      if (!e.then_adds.empty()) add(plain(e.then_adds, e.then_due));
    });
  }

  std::vector<Entry> entries_;
  Scheduler scheduler_;
  std::map<std::string, Scheduler::Key> keys_;
  std::string fired_;
};

TEST(SchedulerTest, DueWorkRunsInDueOrderFromASnapshotTakenWhenTheStepBegins) {
  const SchedulerCase cases[] = {
      {"earlier due time first, whatever the order of scheduling",
       {plain("late", 2 * kSecond), plain("early", kSecond)},
       {2 * kSecond},
       "early late"},
      {"ties run in the order they were scheduled",
       {plain("a", kSecond), plain("b", kSecond), plain("c", kSecond)},
       {kSecond},
       "a b c"},
      {"nothing runs before it is due", {plain("a", kSecond)}, {kSecond - 1, kSecond}, "|a"},
      {"work a callback schedules for now waits for the next frame",
       {adding("a", kSecond, "b", kSecond)},
       {kSecond, kSecond, kSecond},
       "a|b|"},
      {"work a callback schedules for the past waits for the next frame too",
       {adding("a", kSecond, "b", 0)},
       {kSecond, 2 * kSecond},
       "a|b"},
      {"a cancel by an earlier callback of the same run stops the later entry",
       {cancelling("a", kSecond, "b"), plain("b", kSecond)},
       {kSecond, 2 * kSecond},
       "a|"},
      {"a cancel of an entry that already ran changes nothing",
       {plain("a", kSecond), cancelling("b", kSecond, "a")},
       {kSecond},
       "a b"},
      {"an entry that schedules itself for now runs once a frame, not forever",
       {adding("a", 0, "a", 0)},
       {0, 0},
       "a|a"},
  };
  for (const SchedulerCase& c : cases) {
    SCOPED_TRACE(c.rule);
    // A new scheduler for each case, so no pending entry or recorded name carries over.
    SchedulerRun run(c.entries);
    EXPECT_EQ(run.run(c.frames), c.fired);
  }
}

// Counts the invocations of its operation, with the virtual time of each.
class Ticker : public Component {
 public:
  static const ComponentClass& component_class() {
    static const ComponentClass c =
        ClassBuilder<Ticker>("Ticker").operation("Tick", &Ticker::Tick, Access::Private).build();
    return c;
  }
  // Records the runtime's time, not the due time, so a late tick shows up as the frame that served
  // it.
  void Tick() { ticks.push_back(rt().now()); }
  std::vector<TimeNs> ticks;
};

struct RepeatingCase {
  const char* rule;
  // Delay and period are in seconds, while the frame and tick times below are in nanoseconds.
  double delay;
  double period;
  std::vector<TimeNs> frames;
  std::vector<TimeNs> ticks;  // the frame times at which Tick ran
};

TEST(SchedulerTest, RepeatingInvocationsKeepTheirGridAndDoNotMakeUpForAStall) {
  // In the late-frame case the tick due at 1 s runs at 1.3 s, and the next is still due at 2 s,
  // not 2.3 s, so the frame at 2 s ticks. In the stall case the grid points 1 s to 5 s have all
  // passed by 5.5 s, yet they give a single tick, and 6 s follows as usual.
  const RepeatingCase cases[] = {
      {"every second from the first frame", 0, 1, {0, kSecond / 2, kSecond, 2 * kSecond}, {0, kSecond, 2 * kSecond}},
      {"a delay moves the first invocation",
       0.5,
       1,
       {0, kSecond / 2, kSecond, 3 * kSecond / 2},
       {kSecond / 2, 3 * kSecond / 2}},
      {"a late frame runs the invocation once, and the grid stays",
       0,
       1,
       {0, 1300 * kSecond / 1000, 2 * kSecond},
       {0, 1300 * kSecond / 1000, 2 * kSecond}},
      {"a stall of five seconds is not made up for: one invocation, then the next on the grid",
       0,
       1,
       {0, 5500 * kSecond / 1000, 6 * kSecond, 7 * kSecond},
       {0, 5500 * kSecond / 1000, 6 * kSecond, 7 * kSecond}},
      {"a period of 0 runs once at the first due frame and never again", 0, 0, {0, 0, kSecond}, {0}},
  };
  for (const RepeatingCase& c : cases) {
    SCOPED_TRACE(c.rule);
    testing::RuntimeFixture f;
    const std::uint32_t root = f.runtime->scene().create(Object{});
    // The downcast holds because the component was just added from Ticker's own class. The
    // reference is used only while this case's fixture is alive.
    auto& ticker = static_cast<Ticker&>(
        f.runtime->component(static_cast<std::size_t>(f.runtime->add_component(Ticker::component_class(), root))));
    f.runtime->invoke_repeating(ticker, "Tick", c.delay, c.period);
    for (const TimeNs t : c.frames) f.runtime->run_frame(t);
    EXPECT_EQ(ticker.ticks, c.ticks);
  }
}

}  // namespace
}  // namespace platform
