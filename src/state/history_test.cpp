#include "state/history.h"

#include <gtest/gtest.h>

namespace state {
namespace {

constexpr platform::LocalDateTime kAt{2026, 12, 23, 14, 7, 5};

TEST(History, EntriesSurviveTheStoreTextAsTheyWere) {
  const HistoryEntry cases[] = {
      {HistoryKind::Rental, kAt, "R2", "GXM123456789987654321", NoticeState::None},
      {HistoryKind::TopUp, {2027, 1, 2, 0, 0, 0}, "50", "GXC100000000999999998", NoticeState::None},
      {HistoryKind::Withdrawal, kAt, "12", "RFX111111111222222222", NoticeState::Pending},
      {HistoryKind::Withdrawal, kAt, "10", "RFX333333333444444444", NoticeState::Delivered},
  };
  platform::MemoryPrefStore prefs;
  for (const HistoryEntry& entry : cases) record_in_history(prefs, entry);
  const std::vector<HistoryEntry> read = History::read(prefs).entries();
  ASSERT_EQ(read.size(), std::size(cases));
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], cases[i]) << i;
}

TEST(History, ALineThatCannotBeReadIsKeptThroughRewrites) {
  platform::MemoryPrefStore prefs;
  const std::string odd = "rental\tyesterday\tR1\tGXM1\t-";
  prefs.set_string(kHistoryKey, odd + "\n");
  record_in_history(prefs, {HistoryKind::TopUp, kAt, "1", "GXC1"});
  EXPECT_EQ(History::read(prefs).entries().size(), 1u);
  EXPECT_TRUE(prefs.get_string(kHistoryKey).starts_with(odd + "\n"));
  for (std::string_view bad :
       {"", "rental", "loan\t2026-12-23T14:07:05\tR1\tGXM1\t-", "rental\t2026-13-23T14:07:05\tR1\tGXM1\t-",
        "rental\t2026-12-23T14:07:05\tR1\tGXM1\tlost", "rental\t2026-12-23T14:07:05\tR1\tGXM1\t-\textra"})
    EXPECT_FALSE(decode_entry(bad).has_value()) << bad;
}

TEST(History, OnlyThePendingWithdrawalOfTheReceiptIsMarkedDelivered) {
  platform::MemoryPrefStore prefs;
  record_in_history(prefs, {HistoryKind::Withdrawal, kAt, "10", "RFX1", NoticeState::Pending});
  record_in_history(prefs, {HistoryKind::Withdrawal, kAt, "20", "RFX2", NoticeState::Pending});
  record_in_history(prefs, {HistoryKind::TopUp, kAt, "5", "RFX2"});  // not a withdrawal
  mark_notice_delivered(prefs, "RFX2");
  mark_notice_delivered(prefs, "RFX9");  // nothing bears it: nothing changes
  const std::vector<HistoryEntry> read = History::read(prefs).entries();
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].notice, NoticeState::Pending);
  EXPECT_EQ(read[1].notice, NoticeState::Delivered);
  EXPECT_EQ(read[2].notice, NoticeState::None);
  EXPECT_FALSE(History::read(prefs).mark_delivered("RFX2")) << "already delivered";
}

TEST(History, TabsAndLineBreaksInAFieldCannotSplitAnEntry) {
  platform::MemoryPrefStore prefs;
  record_in_history(prefs, {HistoryKind::TopUp, kAt, "1\t2", "GXC\n1"});
  const std::vector<HistoryEntry> read = History::read(prefs).entries();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].amount, "1 2");
  EXPECT_EQ(read[0].receipt, "GXC 1");
}

}  // namespace
}  // namespace state
