// The way to the minimum, the "+" of each tick that adds, and what mining added this session,
// with the main screen's tick and refresh running before it as on the app's screen.

#include "mining/mining_progress.h"

#include <gtest/gtest.h>

#include "mining/main_screen_fixture.h"
#include "state/history.h"

namespace app {
namespace {

TEST(ProgressText, SaysHowFarAndHowLongToTheMinimum) {
  const auto& en = platform::text::Culture::invariant_en_us();
  // The cases cover minutes, hours and days, each rounded up. From 9.99, 1,000 units at 64 a
  // second take 16 s, shown as 1 min; from 9.9, 10,000 units at 10 take 1,000 s, or 17 min. From
  // 0, 1,000,000 s are 11.6 days and show as 12.
  const struct {
    float balance;
    std::int64_t units;
    const char* text;
  } cases[] = {
      {8.12f, 4, "8.12 QZT to the 10 QZT minimum — about 14 h at 0.00004 QZT a second"},
      {0, 1, "0 QZT to the 10 QZT minimum — about 12 days at 0.00001 QZT a second"},
      {9.99f, 64, "9.99 QZT to the 10 QZT minimum — about 1 min at 0.00064 QZT a second"},
      {9.9f, 10, "9.9 QZT to the 10 QZT minimum — about 17 min at 0.00010 QZT a second"},
      {0.00006f, 2, "0.00006 QZT to the 10 QZT minimum — about 6 days at 0.00002 QZT a second"},
      {10, 4, ""},  // enough for a withdrawal
      {5, 0, ""},   // no miners: the empty state points to the shop
  };
  for (const auto& c : cases) EXPECT_EQ(progress_text(c.balance, c.units, en), c.text) << c.balance;
}

// The base class builds the main screen first and the constructor then adds MiningProgress, which
// puts it later in screen order. Its Tick() relies on that: the main screen's tick must already
// have added its earnings.
struct ProgressScreen : testing::MainScreen {
  MiningProgress* progress = nullptr;
  platform::ObjectRef line, tick;
  ProgressScreen() {
    platform::Scene& scene = f.runtime->scene();
    const std::uint32_t canvas = scene.find("Canvas").index();
    line = scene.ref(scene.create(label_object("MiningProgressLine"), canvas));
    tick = scene.ref(scene.create(label_object("BalanceTick"), canvas));
    // Starts hidden, so a test that finds it shown knows a tick did it.
    tick.hide();
    const int index = f.runtime->add_component(MiningProgress::component_class(), canvas);
    progress = static_cast<MiningProgress*>(&f.runtime->component(static_cast<std::size_t>(index)));
    // update() and Tick() use both labels without checking them, so they are wired before the
    // first frame runs.
    progress->progress = line;
    progress->tick = tick;
  }
  static platform::Object label_object(std::string name) {
    platform::Object o;
    o.name = std::move(name);
    o.kind = platform::ObjectKind::Label;
    return o;
  }
};

TEST(MiningProgress, OneR4At812ShowsTheWayAndEachTickItsPlus) {
  ProgressScreen s;
  s.f.prefs.set_float(state::kSlotKeys[0], state::kTiers[3].slot_code());
  s.f.prefs.set_float(state::kBalance, 8.12f);
  // Within this frame update() runs before the ticks, so the line still says 8.12 while the plus
  // is already up. The next frame's line has 8.12004.
  s.f.step();
  EXPECT_EQ(s.line.text(), "8.12 QZT to the 10 QZT minimum — about 14 h at 0.00004 QZT a second");
  EXPECT_EQ(s.progress->ticks_shown(), 1) << "the first tick, at once";
  EXPECT_EQ(s.tick.text(), "+0.00004");
  EXPECT_TRUE(s.tick.shown());
  s.f.step();
  EXPECT_EQ(s.line.text(), "8.12004 QZT to the 10 QZT minimum — about 14 h at 0.00004 QZT a second");
  // Past the 0.9 s the plus stays up, but before the tick at 1 s shows it again.
  s.f.run_until(0.95);
  EXPECT_FALSE(s.tick.shown()) << "up for a moment only";
  // Ticks at 0, 1, 2, 3 and 4 s make five.
  s.f.run_until(4.5);
  EXPECT_EQ(s.progress->ticks_shown(), 5) << "once a tick";
}

TEST(MiningProgress, NoMinersNoLineNoPlus) {
  ProgressScreen s;
  s.f.prefs.set_float(state::kBalance, 8.12f);
  s.f.run_until(3.5);
  EXPECT_EQ(s.progress->ticks_shown(), 0);
  // With 0 units the text is empty, and the first update() hides the line for it.
  EXPECT_FALSE(s.line.active_self());
  EXPECT_FALSE(s.tick.shown());
  EXPECT_EQ(state::History::read(s.f.prefs).entries().size(), 0u) << "no mining, no session entry";
}

// 64.00008 with one R1: the tick's addition rounds away in the next refresh, so it added nothing.
TEST(MiningProgress, ATickWhoseAdditionRoundsAwayShowsNoPlus) {
  ProgressScreen s;
  s.f.prefs.set_float(state::kSlotKeys[0], state::kTiers[0].slot_code());
  s.f.prefs.set_float(state::kBalance, 64.00008f);
  // Floats near 64 lie about 0.0000076 apart, so adding 0.00001 moves the balance one step, to
  // about 64.000084. That rounds to 64.00008 again, and gained is 0 at each tick.
  s.f.run_until(3.5);
  EXPECT_EQ(s.progress->ticks_shown(), 0);
}

TEST(MiningProgress, TheSessionsMiningIsKeptInTheHistoryWithoutASave) {
  ProgressScreen s;
  s.f.prefs.set_float(state::kSlotKeys[0], state::kTiers[1].slot_code());  // R2: 2 a tick
  s.f.prefs.set_float(state::kSlotKeys[1], state::kTiers[0].slot_code());  // R1: 1 a tick
  const int saves = s.f.prefs.save_count();
  s.f.run_until(2.5);  // ticks at 0, 1 and 2
  const std::vector<state::HistoryEntry> entries = state::History::read(s.f.prefs).entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, state::HistoryKind::Mining);
  // Three ticks of 2 + 1 units, in hundred-thousandths of a QZT. Later ticks raise the same entry,
  // hence one entry and not three.
  EXPECT_EQ(entries[0].amount, "9");
  EXPECT_EQ(entries[0].receipt, "session-1");
  EXPECT_EQ(s.f.prefs.save_count(), saves) << "kept with the next save, as the mined balance is";
}

}  // namespace
}  // namespace app
