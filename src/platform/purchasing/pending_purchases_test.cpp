/*
 * Checks the pending record against an in-memory store: purchases keep their order, removal goes
 * by transaction id, and lines that do not parse survive a rewrite.
 */
#include "platform/purchasing/pending_purchases.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PendingPurchases, RoundTripsThroughTheStoreInOrder) {
  MemoryPrefStore prefs;
  PendingPurchases list;
  list.add({"a-1", "rent_r1"});
  list.add({"a-2", "coins_5"});
  list.write(prefs);
  const PendingPurchases back = PendingPurchases::read(prefs);
  ASSERT_EQ(back.purchases().size(), 2u);
  EXPECT_EQ(back.purchases()[0].transaction, "a-1");
  EXPECT_EQ(back.purchases()[1].product, "coins_5");
}

TEST(PendingPurchases, RemovesByTransactionOnly) {
  PendingPurchases list;
  list.add({"a-1", "coins_5"});
  // The same product under two ids, so a removal that matched by product would take both.
  list.add({"a-2", "coins_5"});
  EXPECT_TRUE(list.remove("a-1"));
  EXPECT_FALSE(list.remove("a-1"));
  EXPECT_FALSE(list.contains("a-1"));
  EXPECT_TRUE(list.contains("a-2"));
}

TEST(PendingPurchases, KeepsLinesItCannotReadThroughARewrite) {
  MemoryPrefStore prefs;
  // One line of the four is readable; the others have no tab, no transaction id, and one tab too
  // many.
  prefs.set_string(kPendingPurchasesKey, "garbled\na-1\trent_r2\n\tno-id\nx\ty\tz\n");
  PendingPurchases list = PendingPurchases::read(prefs);
  ASSERT_EQ(list.purchases().size(), 1u);
  EXPECT_EQ(list.purchases()[0].product, "rent_r2");
  EXPECT_EQ(list.unreadable(), (std::vector<std::string>{"garbled", "\tno-id", "x\ty\tz"}));
  list.remove("a-1");
  list.write(prefs);
  // With a-1 removed, the raw lines come back in their old order.
  EXPECT_EQ(prefs.get_string(kPendingPurchasesKey), "garbled\n\tno-id\nx\ty\tz\n");
}

TEST(PendingPurchases, AnEmptyStoreHoldsNothing) {
  MemoryPrefStore prefs;
  EXPECT_TRUE(PendingPurchases::read(prefs).purchases().empty());
}

}  // namespace
}  // namespace platform
