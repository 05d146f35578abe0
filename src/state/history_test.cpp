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

// A history written before failed purchases and mining sessions were kept reads as it did, and
// the new kinds are five tab-separated fields like the old ones.
TEST(History, AHistoryOfEarlierVersionsStaysReadableBesideTheNewKinds) {
  platform::MemoryPrefStore prefs;
  prefs.set_string(kHistoryKey,
                   "rental\t2026-12-23T14:07:05\tR2\tGXM123456789987654321\t-\n"
                   "withdrawal\t2026-12-23T14:08:00\t12\tRFX111111111222222222\tdelivered\n");
  record_in_history(prefs, {HistoryKind::FailedPurchase, kAt, "rent_r2", "PaymentDeclined"});
  record_mining(prefs, "session-1", kAt, 40);
  const std::vector<HistoryEntry> read = History::read(prefs).entries();
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].receipt, "GXM123456789987654321");
  EXPECT_EQ(read[1].notice, NoticeState::Delivered);
  EXPECT_EQ(read[2], (HistoryEntry{HistoryKind::FailedPurchase, kAt, "rent_r2", "PaymentDeclined"}));
  EXPECT_EQ(read[3], (HistoryEntry{HistoryKind::Mining, kAt, "40", "session-1"}));
}

TEST(History, AMiningSessionKeepsOneEntryThatGrowsAndANewSessionGetsAFreshName) {
  platform::MemoryPrefStore prefs;
  EXPECT_EQ(History::read(prefs).new_session_name(), "session-1");
  record_mining(prefs, "session-1", kAt, 4);
  record_in_history(prefs, {HistoryKind::TopUp, kAt, "5", "GXC1"});
  record_mining(prefs, "session-1", kAt, 12);
  std::vector<HistoryEntry> read = History::read(prefs).entries();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].amount, "12") << "updated where it stands, not added again";
  EXPECT_EQ(History::read(prefs).new_session_name(), "session-2");
  record_mining(prefs, "session-2", kAt, 1);
  EXPECT_EQ(History::read(prefs).entries().size(), 3u);
}

TEST(History, TotalsAddUpMiningTopUpsAndWithdrawalsInHundredThousandths) {
  const std::vector<HistoryEntry> entries = {
      {HistoryKind::Mining, kAt, "812000", "session-1"},  // 8.12 QZT
      {HistoryKind::TopUp, kAt, "10", "GXC1"},
      {HistoryKind::Rental, kAt, "R4", "GXM1"},
      {HistoryKind::FailedPurchase, kAt, "coins_50", "UserCancelled"},
      {HistoryKind::Withdrawal, kAt, "12", "RFX1", NoticeState::Pending},
      {HistoryKind::Mining, kAt, "not a number", "session-2"},  // a damaged amount counts nothing
  };
  const HistoryTotals t = totals_of(entries);
  EXPECT_EQ(t.mined, 812000);
  EXPECT_EQ(t.topped_up, 1000000);
  EXPECT_EQ(t.withdrawn, 1200000);
  EXPECT_EQ(t.balance(), 612000);
}

}  // namespace
}  // namespace state
