/*
 * Checks the texts made from the stored history and the component that puts one of them on the
 * screen. The text tests record entries into an in-memory store and hand the stored string to the
 * formatting functions, so writer and reader are tested as a pair. The component test steps a
 * runtime instead and reads the label back from the scene.
 */
#include "history/history_list.h"

#include <gtest/gtest.h>

#include "platform/testing/runtime_fixture.h"
#include "state/history.h"

namespace app {
namespace {

constexpr platform::LocalDateTime kAt{2026, 12, 23, 14, 7, 0};

// Entries are recorded oldest first and expected in reverse. The two withdrawals differ in notice
// state, which picks the sentence under each.
TEST(HistoryText, ListsNewestFirstWithTimeReceiptAndTheNoticeOfAWithdrawal) {
  platform::MemoryPrefStore prefs;
  state::record_in_history(prefs, {state::HistoryKind::Rental, kAt, "R2", "GXM111"});
  state::record_in_history(prefs, {state::HistoryKind::TopUp, {2026, 12, 24, 9, 5, 0}, "10", "GXC222"});
  state::record_in_history(
      prefs, {state::HistoryKind::Withdrawal, {2026, 12, 25, 18, 30, 0}, "12", "RFX333", state::NoticeState::Pending});
  state::record_in_history(
      prefs, {state::HistoryKind::Withdrawal, {2026, 12, 26, 8, 0, 0}, "10", "RFX444", state::NoticeState::Delivered});
  EXPECT_EQ(history_text(prefs.get_string(state::kHistoryKey), platform::text::Culture::invariant_en_us()),
            "-10 QZT withdrawal\nDec 26, 2026 8:00 · RFX444\nNotice reached the relay.\n\n"
            "-12 QZT withdrawal\nDec 25, 2026 18:30 · RFX333\n"
            "Notice not yet at the relay: it is sent again until it arrives.\n\n"
            "+10 QZT top-up\nDec 24, 2026 9:05 · GXC222\n\n"
            "Miner R2 rented\nDec 23, 2026 14:07 · GXM111");
  EXPECT_TRUE(history_text("", platform::text::Culture::invariant_en_us()).starts_with("Nothing yet."));
}

// The failed purchase is dated Dec 24 but recorded before the two entries of Dec 23, and it is
// still expected last: the order follows recording, not dates.
TEST(HistoryText, AFailedPurchaseIsListedAndMiningIsShownSessionBySession) {
  const auto& en = platform::text::Culture::invariant_en_us();
  platform::MemoryPrefStore prefs;
  state::record_mining(prefs, "session-1", kAt, 812000);
  state::record_in_history(
      prefs, {state::HistoryKind::FailedPurchase, {2026, 12, 24, 9, 5, 0}, "Miner R2 rental", "PaymentDeclined"});
  state::record_in_history(prefs, {state::HistoryKind::TopUp, kAt, "10", "GXC222"});
  state::record_in_history(prefs, {state::HistoryKind::Withdrawal, kAt, "12", "RFX333", state::NoticeState::Pending});
  state::record_mining(prefs, "session-2", {2026, 12, 25, 8, 0, 0}, 4);
  const std::string stored = prefs.get_string(state::kHistoryKey);
  // The mining records sit in the same stored string but must not show up in this list.
  EXPECT_EQ(history_text(stored, en),
            "-12 QZT withdrawal\nDec 23, 2026 14:07 · RFX333\n"
            "Notice not yet at the relay: it is sent again until it arrives.\n\n"
            "+10 QZT top-up\nDec 23, 2026 14:07 · GXC222\n\n"
            "Miner R2 rental: not bought, payment declined\nDec 24, 2026 9:05");
  EXPECT_EQ(mining_text(stored, en),
            "Mining, app session by app session\n\nFrom Dec 25, 2026 8:00: +0.00004 QZT\n"
            "From Dec 23, 2026 14:07: +8.12 QZT");
  // In units of 0.00001 QZT, 812000 + 4 mined plus 1000000 topped up less 1200000 withdrawn leaves
  // 612004, which is 6.12004.
  EXPECT_EQ(totals_text(stored, 6.12004f, en),
            "Mined 8.12004 QZT · topped up 10 QZT · withdrawn 12 QZT\nTogether: 6.12004 QZT, your balance");
  // The sum still comes from the history alone; a balance that differs from it only changes the
  // closing words.
  EXPECT_EQ(totals_text(stored, 20, en),
            "Mined 8.12004 QZT · topped up 10 QZT · withdrawn 12 QZT\nTogether: 6.12004 QZT; your balance is 20 QZT "
            "(the rest is from before this history)");
  EXPECT_EQ(mining_text("", en), "Mining, app session by app session\n\nNo mining yet.");
}

// A hidden panel with the list label as its child. The optional totals and mining labels stay
// unwired, so update() has to work without them.
struct HistoryScreen {
  platform::testing::RuntimeFixture f;
  std::uint32_t panel, list;
  HistoryList* component;
  HistoryScreen() {
    platform::Scene& s = f.runtime->scene();
    platform::Object p;
    p.name = "History";
    p.active = false;
    panel = s.create(std::move(p));
    platform::Object l;
    l.name = "list";
    l.kind = platform::ObjectKind::Label;
    l.text = "as the screen has it";
    list = s.create(std::move(l), panel);
    const int i = f.runtime->add_component(HistoryList::component_class(), panel);
    // The runtime owns the component; this pointer is borrowed and is good only while the fixture
    // lives.
    component = static_cast<HistoryList*>(&f.runtime->component(static_cast<std::size_t>(i)));
    component->History = s.ref(panel);
    component->list = s.ref(list);
  }
  const std::string& text() { return f.runtime->scene().at(list).text; }
};

TEST(HistoryList, FillsTheListOnlyWhileShownAndFollowsTheStore) {
  HistoryScreen screen;
  screen.f.step();
  EXPECT_EQ(screen.text(), "as the screen has it") << "hidden: untouched";
  screen.f.runtime->scene().ref(screen.panel).show();
  // An empty history must still replace the screen's own text, so the first fill cannot wait for
  // an entry.
  screen.f.step();
  EXPECT_TRUE(screen.text().starts_with("Nothing yet.")) << screen.text();
  state::record_in_history(screen.f.prefs, {state::HistoryKind::TopUp, kAt, "5", "GXC9"});
  // The panel stays open here: a changed store alone must be enough to rewrite the list.
  screen.f.step();
  EXPECT_EQ(screen.text(), "+5 QZT top-up\nDec 23, 2026 14:07 · GXC9");
}

}  // namespace
}  // namespace app
