#include "platform/prefs.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A resolved key is another way to the same value: whatever one way writes, the other reads,
// whether the key held a value when it was resolved or not.
TEST(PrefKey, ReachesTheSameValueAsItsStringKeyBothWays) {
  MemoryPrefStore store;
  store.set_float("zan1", 1.1f);
  const PrefKey held = store.resolve("zan1");
  const PrefKey later = store.resolve("zan2");  // nothing there yet

  EXPECT_EQ(store.get_float(held), 1.1f);
  EXPECT_EQ(store.get_float(later), 0.0f);
  store.set_float("zan2", 1.3f);
  EXPECT_EQ(store.get_float(later), 1.3f) << "a value set by string after resolving";
  store.set_float(held, 1.4f);
  EXPECT_EQ(store.get_float("zan1"), 1.4f);

  const PrefKey fresh = store.resolve("wallet");
  store.set_string(fresh, "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1");
  EXPECT_EQ(store.get_string("wallet"), "QZT1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1");
  store.set_string("wallet", "short");
  EXPECT_EQ(store.get_text(fresh), "short");
}

TEST(PrefKey, ReadingAnotherKindGivesThatKindsDefault) {
  MemoryPrefStore store;
  const PrefKey k = store.resolve("call");
  store.set_int(k, 7);
  EXPECT_EQ(store.get_int(k), 7);
  EXPECT_EQ(store.get_float(k), 0.0f);
  EXPECT_EQ(store.get_text(k), "");
  store.set_string(k, "seven");
  EXPECT_EQ(store.get_int(k), 0);
  EXPECT_EQ(store.get_text(k), "seven");
  store.set_float(k, 0.5f);
  EXPECT_EQ(store.get_text(k), "");
  EXPECT_EQ(store.get_float("call"), 0.5f);
}

// A killed process forgets unsaved values; a resolved key then reads what was saved, or nothing
// for a key that the save did not have.
TEST(PrefKey, FollowsTheStoreBackToItsSavedValues) {
  MemoryPrefStore store;
  const PrefKey balance = store.resolve("balbit");
  const PrefKey name = store.resolve("name");
  store.set_float(balance, 12.5f);
  ASSERT_EQ(store.save(), SaveResult::Saved);
  store.set_float(balance, 99.0f);
  store.set_string(name, "Ada Margaret Quill");
  store.discard_unsaved();
  EXPECT_EQ(store.get_float(balance), 12.5f);
  EXPECT_EQ(store.get_text(name), "");
  store.set_string(name, "Ada");
  EXPECT_EQ(store.get_string("name"), "Ada");
}

// Writes through a resolved key are changes like any other: the store's save sees them.
TEST(PrefKey, WritesAreReportedAsChanges) {
  struct Recording final : MapPrefStore {
    SaveResult save() override { return SaveResult::Saved; }
    const PrefValue* find_saved(std::string_view) const override { return nullptr; }
    void changed(std::string_view key) override { keys.emplace_back(key); }
    std::vector<std::string> keys;
  } store;
  const PrefKey a = store.resolve("miner1");
  store.set_float(a, 4);
  store.set_int(store.resolve("IsFirst"), 1);
  store.set_string(store.resolve("tag"), "memo");
  store.set_string(store.resolve("tag"), "memo-774411");
  EXPECT_EQ(store.keys, (std::vector<std::string>{"miner1", "IsFirst", "tag", "tag"}));
}

}  // namespace
}  // namespace platform
