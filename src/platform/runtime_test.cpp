/*
 * Drives a runtime frame by frame on virtual time and checks what ran, in which order and when.
 * The Probe component writes lines to a shared trace from its callbacks, operations and routines;
 * a test steps the fixture, then compares the trace or clears it to see the next frames alone. The
 * expected times fit 60 frames a second with frame 0 at 0 s, and within a frame starts come before
 * updates and updates before due work. The last tests check date arithmetic and the preference
 * store without a runtime.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include "platform/testing/runtime_fixture.h"

namespace platform {
namespace {

using testing::RuntimeFixture;

// A component that records what ran, in order, into a shared trace.
std::vector<std::string>* g_trace = nullptr;

class Probe : public Component {
 public:
  // Built once, at the first call, and shared by every Probe. Operations are invoked by the names
  // given here, so renaming one means changing the strings at its callers; StartFetch is not
  // registered and is called as a plain method.
  static const ComponentClass& component_class() {
    static const ComponentClass c = ClassBuilder<Probe>("Probe")
                                        .field("label", &Probe::label, {ObjectKind::Label})
                                        .operation("Tick", &Probe::Tick, Access::Private)
                                        .operation("Press", &Probe::Press)
                                        .operation("Boom", &Probe::Boom)
                                        .build();
    return c;
  }
  void start() override {
    g_trace->push_back("start");
    rt().invoke_repeating(*this, "Tick", 0, 1);
  }
  void update() override { g_trace->push_back("update"); }
  // now() counts nanoseconds; the integer division drops the fraction, so frame 2 at 33.3 ms
  // prints as 33ms.
  void Tick() { g_trace->push_back("tick@" + std::to_string(rt().now() / 1'000'000) + "ms"); }
  void Press() {
    g_trace->push_back("press-begin");
    // start_routine runs the countdown up to its first co_await before it returns, so "count 3"
    // lands between the two press lines.
    start_routine(Countdown(3), "Countdown");
    g_trace->push_back("press-end");
  }
  void Boom() { label.set_text("never"); }
  // n lives in the routine's own frame while shared belongs to the component, so two countdowns
  // keep separate counts but raise one total. Countdown(3) counts at 0, 1 and 2 s after its start
  // and is done at 3 s.
  Routine Countdown(int n) {
    while (n > 0) {
      g_trace->push_back("count " + std::to_string(n) + " shared " + std::to_string(++shared));
      --n;
      co_await wait_seconds(1);
    }
    g_trace->push_back("count done");
  }
  Routine Fetch() {
    auto request = rt().http().get("https://content.test/doc");
    const auto r = co_await wait_for(request);
    g_trace->push_back("fetched " + r->body);
  }
  void StartFetch() { start_routine(Fetch(), "Fetch"); }
  ObjectRef label;
  int shared = 0;
};

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace = &trace;
    auto root = f.runtime->scene().create(Object{});
    f.runtime->add_component(Probe::component_class(), root);
  }
  void TearDown() override { g_trace = nullptr; }
  Probe& probe() { return static_cast<Probe&>(f.runtime->component(0)); }
  std::vector<std::string> trace;
  RuntimeFixture f;
};

TEST_F(RuntimeTest, StartUpdateThenDueWorkWithinOneFrame) {
  f.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "update", "tick@0ms"}))
      << "a repeating invocation with delay 0 asked for at start-up is served in the same frame";
  trace.clear();
  f.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"update"}));
}

// The start-up pass is skipped once everything has started; a component added later still
// starts, once, in the next frame, before its first update.
TEST_F(RuntimeTest, AComponentAddedAfterTheFirstFramesStartsInTheNext) {
  f.step();
  f.step();
  trace.clear();
  // Two frames have run, so the new Probe starts in frame 2, at 2/60 s; the updates of both
  // components come before its first tick.
  f.runtime->add_component(Probe::component_class(), f.runtime->scene().create(Object{}));
  f.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "update", "update", "tick@33ms"}));
  trace.clear();
  f.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "update"}));
}

TEST_F(RuntimeTest, RepeatingInvocationEverySecondOnVirtualTime) {
  f.run_until(3.0);
  std::vector<std::string> ticks;
  for (auto& t : trace)
    if (t.starts_with("tick")) ticks.push_back(t);
  EXPECT_EQ(ticks, (std::vector<std::string>{"tick@0ms", "tick@1000ms", "tick@2000ms", "tick@3000ms"}));
}

TEST_F(RuntimeTest, RoutineFirstStepRunsBeforeItsStarterGoesOnAndLaterStepsAfterWholeSeconds) {
  f.step();
  trace.clear();
  f.runtime->call_operation(probe(), "Press");
  EXPECT_EQ(trace, (std::vector<std::string>{"press-begin", "count 3 shared 1", "press-end"}));
  trace.clear();
  // Pressed at frame 0's time (0 s): the next step is due at 1 s, served in frame 60.
  while (f.frame < 60) f.step();
  // The last of frames 1 to 59 is at 59/60 s, just short of the one-second wait.
  for (auto& t : trace) EXPECT_FALSE(t.starts_with("count")) << t;
  f.step();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "count 2 shared 2"), trace.end());
}

TEST_F(RuntimeTest, TwoRoutinesShareTheComponentsField) {
  f.step();
  f.runtime->call_operation(probe(), "Press");
  // Thirty more frames reach 0.5 s, so the second countdown interleaves with the first: counts at
  // 0, 0.5, 1, 1.5, 2 and 2.5 s, six in all, and the later one is done at 3.5 s.
  f.step(30);
  f.runtime->call_operation(probe(), "Press");
  f.run_until(5);
  EXPECT_EQ(probe().shared, 6);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "count done"), 2);
}

TEST_F(RuntimeTest, RoutineEndsWithItsComponentAndNothingResumesAfter) {
  f.step();
  f.runtime->call_operation(probe(), "Press");
  // The fetch waits on its request, not on time, so it adds no entry to the scheduler.
  probe().StartFetch();
  EXPECT_EQ(f.runtime->scheduler().size(), 2u) << "the tick and the countdown's wait";
  f.runtime.reset();  // the component and its routines go
  // The fake client's request can still be answered; nobody is left to resume.
  f.http.answer(f.http.sent().back().request, 200, "late");
  f.http.poll();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "fetched late"), 0);
}

TEST_F(RuntimeTest, HttpCompletionResumesInTheHttpStepOfALaterFrame) {
  f.step();
  probe().StartFetch();
  auto request = f.http.open("https://content.test/doc");
  ASSERT_TRUE(request);
  f.step(3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "fetched doc-body"), 0);
  f.http.answer(request, 200, "doc-body");
  trace.clear();
  f.step();
  EXPECT_EQ(trace.back(), "fetched doc-body");
}

TEST_F(RuntimeTest, AThrowingOperationIsLoggedAndTheNextFrameRuns) {
  f.step();
  // The handle is still empty: only its name is set, so that the exception text can say which
  // field is missing. The log line puts the class and the operation in front of that text.
  probe().label.set_label("label");
  f.runtime->call_operation(probe(), "Boom");
  ASSERT_FALSE(f.lines->lines().empty());
  EXPECT_EQ(f.lines->lines().back(), "Probe.Boom: missing object: label is not set");
  trace.clear();
  f.step();
  EXPECT_EQ(trace.front(), "update");
}

TEST_F(RuntimeTest, BackKeyCountsOnceWhileHeld) {
  f.step();
  int downs = 0;
  f.runtime->set_held_keys({kBackKeyCode});
  // key_down is true only in the frame where the hold begins, so ten held frames add 1 and the
  // second hold, after a frame with the key up, makes it 2.
  for (int i = 0; i < 10; ++i) {
    f.step();
    downs += f.runtime->input().key_down(kBackKeyCode);
  }
  f.runtime->set_held_keys({});
  f.step();
  f.runtime->set_held_keys({kBackKeyCode});
  f.step();
  downs += f.runtime->input().key_down(kBackKeyCode);
  EXPECT_EQ(downs, 2);

  // A press between frames with no key held at either end still counts in the next frame, once.
  f.runtime->set_held_keys({});
  f.step();
  f.step();
  f.runtime->input().press(kBackKeyCode);
  f.step();
  EXPECT_TRUE(f.runtime->input().key_down(kBackKeyCode));
  f.step();
  EXPECT_FALSE(f.runtime->input().key_down(kBackKeyCode));
}

TEST_F(RuntimeTest, QuitStopsTheFrameAndTheLoop) {
  f.step();
  f.runtime->quit();
  trace.clear();
  f.step();
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(f.runtime->ended());
}

TEST_F(RuntimeTest, VirtualClockMovesTheLocalTimeOn) {
  // The fixture's local time starts at 14:07:00; 61 s later it is 14:08:01.
  f.run_until(61);
  LocalDateTime now = f.runtime->local_now();
  EXPECT_EQ(now.hour, 14);
  EXPECT_EQ(now.minute, 8);
  EXPECT_EQ(now.second, 1);
}

TEST(Clock, AddSecondsCrossesMonthAndYear) {
  LocalDateTime t = add_seconds({2026, 12, 31, 23, 59, 30}, 45);
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 15);
  // 2028 is a leap year, so one day after 28 February is the 29th, not 1 March.
  LocalDateTime leap = add_seconds({2028, 2, 28, 12, 0, 0}, 86400);
  EXPECT_EQ(leap.day, 29);
}

TEST(MemoryPrefStore, RestartKeepsWhatTheLastSaveMadePersistent) {
  MemoryPrefStore store;
  store.set_float("balbit", 5.0f);
  store.save();
  // Neither this 7 nor IsFirst is saved, so discarding goes back to 5 and to no IsFirst at all.
  store.set_float("balbit", 7.0f);
  store.set_int("IsFirst", 1);
  EXPECT_EQ(store.get_string("balbit"), "") << "another kind reads as that kind's default";
  EXPECT_EQ(store.get_int("balbit"), 0);
  store.discard_unsaved();
  EXPECT_EQ(store.get_float("balbit"), 5.0f);
  EXPECT_EQ(store.find("IsFirst"), nullptr);
}

}  // namespace
}  // namespace platform
