/*
 * Checks the history list at two levels. The first test records entries through the state code and
 * compares the whole text that history_text makes of them; the second runs the component frame by
 * frame on a small hand-built scene and watches its label while the panel is hidden, then shown,
 * then after the store changes.
 */
#include "history/history_list.h"

#include <gtest/gtest.h>

#include "platform/testing/runtime_fixture.h"
#include "state/history.h"

namespace app {
namespace {

constexpr platform::LocalDateTime kAt{2026, 12, 23, 14, 7, 0};

// Entries are recorded oldest first and expected in reverse. The two withdrawals differ in notice
// state, so both notice lines are covered, while the rental and the top-up must end at their
// receipt number.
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

// A panel that starts inactive with the list label as its child. The references are set by hand
// here, since no screen loader runs to wire them.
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
  screen.f.step();
  // The store is still empty here, so this text shows that the first fill happens even though
  // nothing was stored.
  EXPECT_TRUE(screen.text().starts_with("Nothing yet.")) << screen.text();
  state::record_in_history(screen.f.prefs, {state::HistoryKind::TopUp, kAt, "5", "GXC9"});
  screen.f.step();
  EXPECT_EQ(screen.text(), "+5 QZT top-up\nDec 23, 2026 14:07 · GXC9");
}

}  // namespace
}  // namespace app
