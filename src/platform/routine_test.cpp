// Routine lifetimes: a routine's frame dies with its owner and leaves no timer and no HTTP wait
// behind; a routine may start another; a routine that throws is logged once. Frames are
// counted by a local that lives in each coroutine frame.
#include "platform/routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/runtime.h"
#include "platform/testing/runtime_fixture.h"

namespace platform {
namespace {

// Lives in a coroutine frame: counts the frames alive.
class LiveFrame {
 public:
  // Binds to the test's own counter, so that counter must outlive every frame holding one of
  // these.
  explicit LiveFrame(int& live) : live_(&live) { ++*live_; }
  ~LiveFrame() { --*live_; }
  // A copy would lower the count on destruction without having raised it, so copying is ruled out.
  LiveFrame(const LiveFrame&) = delete;
  LiveFrame& operator=(const LiveFrame&) = delete;

 private:
  int* live_;
};

class Waiter : public Component {
 public:
  static const ComponentClass& component_class() {
    static const ComponentClass c = ClassBuilder<Waiter>("Waiter").build();
    return c;
  }
  // The local is built in the first step, inside the creating call, so `live` is already raised
  // when the caller gets the Routine. It falls again when the body ends or when the suspended
  // frame is destroyed.
  Routine wait_a_second(int& live, bool& resumed) {
    LiveFrame frame(live);
    co_await wait_seconds(1);
    resumed = true;
  }
  Routine wait_for_answer(int& live, bool& resumed) {
    LiveFrame frame(live);
    co_await wait_for(rt().http().get("https://content.test/doc"));
    resumed = true;
  }
  // Starts a second routine from its own first step, then waits itself.
  Routine start_another(int& live, bool& resumed) {
    LiveFrame frame(live);
    // The inner routine is handed to the component, not kept in this frame, so neither frame owns
    // the other. Both are alive once this routine reaches its own wait.
    start_routine(wait_a_second(live, resumed), "Inner");
    co_await wait_seconds(2);
  }
  Routine throw_after_a_second(int& live) {
    LiveFrame frame(live);
    co_await wait_seconds(1);
    // Unwinding destroys `frame` first, then the promise stores the exception and the routine
    // stops at its final suspend point.
    throw MissingObject("label");
  }
  void begin(Routine routine, std::string_view name) { start_routine(std::move(routine), name); }
};

struct LifetimeCase {
  const char* rule;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  Routine (*start)(Waiter&, int& live, bool& resumed);
  int live_while_waiting;
};

TEST(RoutineLifetimeTest, DestroyingTheOwnerMidWaitLeavesNoFrameNoTimerAndNoHttpWait) {
  const LifetimeCase cases[] = {
      {"a wait for seconds", [](Waiter& w, int& live, bool& r) { return w.wait_a_second(live, r); }, 1},
      {"a wait for an HTTP answer", [](Waiter& w, int& live, bool& r) { return w.wait_for_answer(live, r); }, 1},
      {"a routine that started another", [](Waiter& w, int& live, bool& r) { return w.start_another(live, r); }, 2},
  };
  for (const LifetimeCase& c : cases) {
    SCOPED_TRACE(c.rule);
    // Declared before the fixture, so that if an ASSERT returns early the fixture, and the frames
    // that write to these locals, are destroyed first.
    int live = 0;
    bool resumed = false;
    auto f = std::make_unique<testing::RuntimeFixture>();
    const std::uint32_t root = f->runtime->scene().create(Object{});
    auto& waiter = static_cast<Waiter&>(
        f->runtime->component(static_cast<std::size_t>(f->runtime->add_component(Waiter::component_class(), root))));
    waiter.begin(c.start(waiter, live, resumed), "Outer");
    f->step();
    ASSERT_EQ(live, c.live_while_waiting);
    // Shows that a wait really was registered, as a timer or as a sent request. Without it the
    // checks after the reset could pass for a routine that never waited.
    ASSERT_GT(f->runtime->scheduler().size() + f->http.sent().size(), 0u);

    // The runtime takes its components, and with them their routines, before the scheduler and
    // the wait lists those routines unregister from.
    f->runtime.reset();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(resumed);
    // Only the runtime was reset; the fixture's HTTP client still exists and can deliver answers
    // to requests whose waiters are gone.
    for (const auto& sent : f->http.sent()) f->http.answer(sent.request, 200, "late");
    f->http.poll();  // an answer after the end reaches no routine
    EXPECT_FALSE(resumed);
  }
}

TEST(RoutineLifetimeTest, ARoutineDroppedBeforeItsWaitEndsTakesItsTimerAndHttpWaitWithIt) {
  testing::RuntimeFixture f;
  const std::uint32_t root = f.runtime->scene().create(Object{});
  auto& waiter = static_cast<Waiter&>(
      f.runtime->component(static_cast<std::size_t>(f.runtime->add_component(Waiter::component_class(), root))));
  int live = 0;
  bool resumed = false;
  {
    // These two are never passed to start_routine, so the local Routine objects own the frames and
    // the closing brace destroys them.
    Routine timer = waiter.wait_a_second(live, resumed);
    Routine answer = waiter.wait_for_answer(live, resumed);
    ASSERT_EQ(live, 2);
    // One, not two: the HTTP wait sits in the runtime's own list, not in the scheduler.
    ASSERT_EQ(f.runtime->scheduler().size(), 1u);
  }
  EXPECT_EQ(live, 0);
  EXPECT_EQ(f.runtime->scheduler().size(), 0u) << "the timer went with its frame";
  f.http.answer(f.http.sent().at(0).request, 200, "late");
  // Runs past the timer's due time of one second and past the answer, so either wait would have
  // resumed had it stayed registered.
  f.run_until(2);
  EXPECT_FALSE(resumed) << "the HTTP wait went with its frame";
}

TEST(RoutineLifetimeTest, RoutinesEndAndAreReapedWhenTheirLastStepRuns) {
  testing::RuntimeFixture f;
  const std::uint32_t root = f.runtime->scene().create(Object{});
  auto& waiter = static_cast<Waiter&>(
      f.runtime->component(static_cast<std::size_t>(f.runtime->add_component(Waiter::component_class(), root))));
  int live = 0;
  bool resumed = false;
  // The argument is evaluated first, so "Inner" is started before "Outer" is handed over.
  waiter.begin(waiter.start_another(live, resumed), "Outer");
  f.step();
  EXPECT_EQ(live, 2);
  // Both waits began before the first frame, at time 0: the inner one is due at 1 s and the outer
  // one at 2 s.
  f.run_until(1);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(live, 1) << "the inner routine ended and was reaped; the outer still waits";
  f.run_until(2);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(f.runtime->scheduler().size(), 0u);
}

TEST(RoutineLifetimeTest, ARoutineThatThrowsIsLoggedOnceAndReaped) {
  testing::RuntimeFixture f;
  const std::uint32_t root = f.runtime->scene().create(Object{});
  auto& waiter = static_cast<Waiter&>(
      f.runtime->component(static_cast<std::size_t>(f.runtime->add_component(Waiter::component_class(), root))));
  int live = 0;
  waiter.begin(waiter.throw_after_a_second(live), "Thrower");
  // The throw comes at 1 s; running on to 3 s gives a repeated log line the chance to show up in
  // the count.
  f.run_until(3);
  EXPECT_EQ(live, 0);
  const auto& lines = f.lines->lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("Waiter.Thrower: "); }),
            1)
      << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace platform
