#include "platform/prefs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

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

// A store that records what each save is given to write.
struct Recording final : PrefStore {
  ErrorOr<void> write_changes(const Keys& changed) override {
    writes.emplace_back(changed.begin(), changed.end());
    return {};
  }
  std::vector<std::vector<std::string>> writes;
};

// Writes through a resolved key are changes like any other: the store's save sees them.
TEST(PrefKey, WritesAreReportedAsChanges) {
  Recording store;
  const PrefKey a = store.resolve("miner1");
  store.set_float(a, 4);
  store.set_int(store.resolve("IsFirst"), 1);
  store.set_string(store.resolve("tag"), "memo");
  store.set_string(store.resolve("tag"), "memo-774411");
  EXPECT_EQ(store.save(), SaveResult::Saved);
  EXPECT_EQ(store.writes, (std::vector<std::vector<std::string>>{{"IsFirst", "miner1", "tag"}}));
  ASSERT_NE(store.find_saved("tag"), nullptr);
  EXPECT_EQ(*store.find_saved("tag"), PrefValue(std::string("memo-774411")));
  EXPECT_EQ(store.save(), SaveResult::Saved);
  EXPECT_EQ(store.writes.size(), 1u) << "nothing changed since: nothing to write";
}

// The revision tells a reader whether any value may differ from what it saw: every change
// counts, by either way of writing, and a set of the value already held does not.
TEST(PrefStoreRevision, CountsChangedValuesOnly) {
  const float nan = std::bit_cast<float>(0x7FC00001u);
  struct Case {
    const char* what;
    std::function<void(MemoryPrefStore&, PrefKey)> set;
    bool counts;
  };
  // Each case starts from "k" holding the float 1.1, resolved.
  const std::vector<Case> cases = {
      {"the same float through the key", [](auto& s, PrefKey k) { s.set_float(k, 1.1f); }, false},
      {"the same float by name", [](auto& s, PrefKey) { s.set_float("k", 1.1f); }, false},
      {"another float", [](auto& s, PrefKey k) { s.set_float(k, 1.2f); }, true},
      {"another float by name", [](auto& s, PrefKey) { s.set_float("k", 1.2f); }, true},
      {"another kind, the same number", [](auto& s, PrefKey k) { s.set_int(k, 1); }, true},
      {"a text", [](auto& s, PrefKey k) { s.set_string(k, "1.1"); }, true},
      {"a new key", [](auto& s, PrefKey) { s.set_float("other", 1.1f); }, true},
      {"a new key through a key resolved before it held anything",
       [](auto& s, PrefKey) { s.set_float(s.resolve("later"), 0.0f); }, true},
      {"the unsaved values forgotten", [](auto& s, PrefKey) { s.discard_unsaved(); }, true},
      {"a save", [](auto& s, PrefKey) { (void)s.save(); }, false},
  };
  for (const Case& c : cases) {
    MemoryPrefStore store;
    const PrefKey k = store.resolve("k");
    store.set_float(k, 1.1f);
    const std::uint64_t before = store.revision();
    c.set(store, k);
    EXPECT_EQ(store.revision() != before, c.counts) << c.what;
  }

  // Floats by their bits: -0.0 reads differently from 0.0, and a NaN is the value it was.
  MemoryPrefStore store;
  const PrefKey k = store.resolve("k");
  store.set_float(k, 0.0f);
  std::uint64_t seen = store.revision();
  store.set_float(k, -0.0f);
  EXPECT_NE(store.revision(), seen) << "-0.0 over 0.0";
  store.set_float(k, nan);
  seen = store.revision();
  store.set_float(k, nan);
  store.set_float("k", nan);
  EXPECT_EQ(store.revision(), seen) << "the same NaN again";

  // Texts: the same text again leaves it, another text of the same length does not.
  store.set_string(k, "memo-774411");
  seen = store.revision();
  store.set_string(k, "memo-774411");
  store.set_string("k", "memo-774411");
  EXPECT_EQ(store.revision(), seen);
  store.set_string(k, "memo-774412");
  EXPECT_NE(store.revision(), seen);
  EXPECT_EQ(store.get_text(k), "memo-774412");
}

// A set of the value already held is still a write: the store's save hears of it.
TEST(PrefStoreRevision, AnUnchangedSetIsStillReported) {
  Recording store;
  const PrefKey balance = store.resolve("balbit");
  store.set_float(balance, 12.5f);
  store.set_string("tag", "memo");
  EXPECT_EQ(store.save(), SaveResult::Saved);
  store.set_float(balance, 12.5f);
  store.set_string("tag", "memo");
  EXPECT_EQ(store.save(), SaveResult::Saved);
  EXPECT_EQ(store.writes, (std::vector<std::vector<std::string>>{{"balbit", "tag"}, {"balbit", "tag"}}));
}

TEST(PrefKey, ManyFloatsReadInOneCallAsOneByOne) {
  MemoryPrefStore store;
  store.set_float("zan1", 1.1f);
  store.set_int("zan2", 7);  // another kind reads as 0
  store.set_float("zan4", -0.0f);
  const std::vector<PrefKey> keys = {store.resolve("zan1"), store.resolve("zan2"), store.resolve("zan3"),
                                     store.resolve("zan4")};
  store.set_float("zan3", 1.4f);  // set after resolving
  std::vector<float> values(keys.size(), 99.0f);
  store.get_floats(keys, values);
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(store.get_float(keys[i]))) << i;
  EXPECT_EQ(values[2], 1.4f);

  // Read again after each way of changing a value, and with other keys: always the values now.
  const auto expect_current = [&](std::span<const PrefKey> ks, const char* what) {
    std::vector<float> got(ks.size(), 99.0f);
    store.get_floats(ks, got);
    for (std::size_t i = 0; i < ks.size(); ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(store.get_float(ks[i])))
          << what << ", key " << i;
  };
  expect_current(keys, "unchanged");
  store.set_float("zan1", 1.2f);
  expect_current(keys, "a set by name");
  store.set_float(keys[3], 0.0f);
  expect_current(keys, "-0.0 to 0.0 through the key");
  ASSERT_EQ(store.save(), SaveResult::Saved);
  store.set_string(keys[0], "gone");
  expect_current(keys, "another kind");
  store.discard_unsaved();
  expect_current(keys, "back to the saved values");
  const std::vector<PrefKey> reversed(keys.rbegin(), keys.rend());
  expect_current(reversed, "the same keys in another order");
  expect_current(std::span(keys).first(2), "fewer keys");
}

}  // namespace
}  // namespace platform
