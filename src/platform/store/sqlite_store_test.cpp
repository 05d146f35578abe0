/*
 * Writes values through SqliteStore, closes it and opens it again to prove that keys, kinds and
 * bytes come back unchanged. set_value and same_value translate between the variant and the typed
 * calls, so a list of cases can drive a single loop. Further tests separate find, which sees
 * unsaved changes, from find_saved, which answers from the last save, and look at file modes and
 * at leftovers of a broken-off creation. Tests that reopen a path keep the first store in an inner
 * scope, because a store that is still open would make the second open fail.
 */
#include "platform/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/store/store_test_support.h"

namespace platform::store {
namespace {

using testing::open_store;
using testing::TempDir;

// Starts from the bit pattern because a decimal literal cannot express a NaN payload. 0x3F8CCCCD,
// for example, is the float nearest to 1.1.
PrefValue float_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Floats compare by their bits: NaN payloads and the sign of zero must survive.
::testing::AssertionResult same_value(const PrefValue* got, const PrefValue& want) {
  if (got == nullptr) return ::testing::AssertionFailure() << "no value";
  // Must come before the float branch: std::get<float>(want) would throw if the kinds differed.
  if (got->index() != want.index()) return ::testing::AssertionFailure() << "kind " << got->index();
  if (const float* f = std::get_if<float>(got)) {
    // Plain comparison would be wrong both ways: a NaN is unequal to itself, while 0.0 equals
    // -0.0.
    const auto g = std::bit_cast<std::uint32_t>(*f);
    const auto w = std::bit_cast<std::uint32_t>(std::get<float>(want));
    if (g != w) return ::testing::AssertionFailure() << std::hex << "bits " << g << ", want " << w;
  } else if (*got != want) {
    return ::testing::AssertionFailure() << "another value";
  }
  return ::testing::AssertionSuccess();
}

// A variant holds one kind at a time, so at most one of the three calls runs.
void set_value(PrefStore& store, const std::string& key, const PrefValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) store.set_int(key, *i);
  if (const auto* f = std::get_if<float>(&value)) store.set_float(key, *f);
  if (const auto* s = std::get_if<std::string>(&value)) store.set_string(key, *s);
}

struct RoundTrip {
  // Also names the case in failure messages. The cases share one store, so a repeated key would
  // overwrite the earlier case.
  std::string key;
  PrefValue value;
};

std::vector<RoundTrip> round_trips() {
  std::string mebibyte(1 << 20, '\0');
  // Gives 0, 7, 14 and so on up to 245 at index 35, then 1 at index 36. The pattern repeats every
  // 251 bytes, which does not divide a page size that is a power of two, so misplaced pages would
  // show.
  for (std::size_t i = 0; i < mebibyte.size(); ++i) mebibyte[i] = static_cast<char>(i * 7 % 251);
  // Texts with a NUL inside pass their length, or they would end at the first NUL: "before", NUL,
  // "after", NUL makes 13 bytes. The UTF-8 literal is split before its "e" because "e" is a hex
  // digit and would be read as part of the escape.
  return {
      {"int zero", std::int32_t{0}},
      {"int minus one", std::int32_t{-1}},
      {"int min", std::numeric_limits<std::int32_t>::min()},
      {"int max", std::numeric_limits<std::int32_t>::max()},
      {"float zero", float_bits(0x00000000)},
      {"float negative zero", float_bits(0x80000000)},
      {"float slot code 1.1", float_bits(0x3F8CCCCD)},
      {"float smallest denormal", float_bits(0x00000001)},
      {"float negative largest denormal", float_bits(0x807FFFFF)},
      {"float infinity", float_bits(0x7F800000)},
      {"float negative infinity", float_bits(0xFF800000)},
      {"float quiet NaN", float_bits(0x7FC00000)},
      {"float NaN with payload", float_bits(0x7FC12345)},
      {"float negative NaN", float_bits(0xFFFFFFFF)},
      {"float signalling NaN", float_bits(0x7F800001)},
      {"float signalling NaN with payload", float_bits(0x7FA5A5A5)},
      {"text empty", std::string()},
      {"text blanks at the ends", std::string("  \t wallet 0x12 \n ")},
      {"text one MiB", mebibyte},
      {"text not UTF-8", std::string("\xff\xfe\xc0\x80 \xed\xa0\x80")},
      {"text NUL inside", std::string("before\0after\0", 13)},
      {"text UTF-8", std::string("Gr\xc3\xbc\xc3\x9f"
                                 "e \xe2\x9c\x93")},
      // Keys are compared byte for byte: these three are different keys.
      {"IsFirst", std::int32_t{1}},
      {"isfirst", std::int32_t{2}},
      {"ISFIRST", std::string("three")},
      {std::string("key\0with NUL", 12), std::int32_t{4}},
      {"", std::string("empty key")},
  };
}

TEST(SqliteStoreTest, EveryValueComesBackExactlyFromMemoryAndAfterReopen) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  const auto cases = round_trips();
  {
    auto store = open_store(path);
    ASSERT_TRUE(store);
    for (const auto& c : cases) set_value(*store, c.key, c.value);
    // Runs after all the writes, so a key that wrongly overwrote another, such as "isfirst" and
    // "IsFirst", is caught before anything is saved.
    for (const auto& c : cases) EXPECT_TRUE(same_value(store->find(c.key), c.value)) << c.key;
    ASSERT_EQ(store->save(), SaveResult::Saved);
  }
  auto store = open_store(path);
  ASSERT_TRUE(store);
  for (const auto& c : cases) {
    EXPECT_TRUE(same_value(store->find(c.key), c.value)) << c.key;
    // Nothing has been set since the reopen, so the current and the saved value must agree.
    EXPECT_TRUE(same_value(store->find_saved(c.key), c.value)) << c.key;
  }
  // The typed getter is checked apart from find, as it must not alter the NaN's payload either.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(store->get_float("float NaN with payload")), 0x7FC12345u);
  EXPECT_EQ(store->get_string("text NUL inside").size(), 13u);
}

TEST(SqliteStoreTest, ReadingAKeyAsAnotherKindGivesThatKindsDefault) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  {
    auto store = open_store(path);
    ASSERT_TRUE(store);
    store->set_int("int", 7);
    store->set_float("float", 1.5f);
    // Text that looks like a number: get_int must still give 0 below, not 12.
    store->set_string("text", "12");
    ASSERT_EQ(store->save(), SaveResult::Saved);
  }
  auto store = open_store(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get_float("int"), 0.0f);
  EXPECT_EQ(store->get_string("int"), "");
  EXPECT_EQ(store->get_int("float"), 0);
  EXPECT_EQ(store->get_string("float"), "");
  EXPECT_EQ(store->get_int("text"), 0);
  EXPECT_EQ(store->get_float("text"), 0.0f);
  EXPECT_EQ(store->get_int("missing"), 0);
  // Only find tells a missing key from a stored default; get_int gives 0 for both.
  EXPECT_EQ(store->find("missing"), nullptr);
  // The defaults are of the kind asked for, not a reading of the stored bits.
  EXPECT_FALSE(std::signbit(store->get_float("int")));
}

TEST(SqliteStoreTest, ReopenHoldsTheLastSaveAndNothingSetAfterIt) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  {
    auto store = open_store(path);
    ASSERT_TRUE(store);
    store->set_float("balbit", 12.5f);
    store->set_string("name", "Ada");
    ASSERT_EQ(store->save(), SaveResult::Saved);
    // Overwrites one key already on disk, while the next line adds a new one, so the second save
    // covers both an update and an insertion.
    store->set_float("balbit", 13.0f);
    store->set_float("zan1", std::bit_cast<float>(0x3F8CCCCDu));
    store->set_string("name", "Grace");
    ASSERT_EQ(store->save(), SaveResult::Saved);
    // Gone with the process: never saved.
    store->set_float("balbit", 99.0f);
    // The scope ends without a save. If closing the store saved by itself, 99.0 and this key would
    // turn up after the reopen.
    store->set_int("IsFirst", 1);
  }
  auto store = open_store(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get_float("balbit"), 13.0f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(store->get_float("zan1")), 0x3F8CCCCDu);
  EXPECT_EQ(store->get_string("name"), "Grace");
  EXPECT_EQ(store->find("IsFirst"), nullptr);
}

TEST(SqliteStoreTest, AKeyOverwrittenWithAnotherKindHoldsOnlyTheNewOne) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  // Neighbours differ in kind, so every round after the first replaces a value of another kind:
  // int, text, float, then int again.
  const std::vector<PrefValue> sequence{std::int32_t{5}, std::string("five"), float_bits(0x7FC00001), std::int32_t{-5}};
  // The file outlives the rounds, so each one starts from what the previous round saved.
  for (const PrefValue& value : sequence) {
    {
      auto store = open_store(path);
      ASSERT_TRUE(store);
      set_value(*store, "k", value);
      ASSERT_EQ(store->save(), SaveResult::Saved);
    }
    auto store = open_store(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(same_value(store->find("k"), value)) << "after writing kind " << value.index();
  }
}

TEST(SqliteStoreTest, FindSavedAnswersWhatTheLastSaveMadePersistent) {
  TempDir dir;
  auto store = open_store(dir.file("prefs.sqlite"));
  ASSERT_TRUE(store);
  store->set_int("IsSecond", 1);
  // The key exists in memory only, so there is no saved value to point to yet.
  EXPECT_EQ(store->find_saved("IsSecond"), nullptr);
  EXPECT_TRUE(same_value(store->find("IsSecond"), std::int32_t{1}));
  ASSERT_EQ(store->save(), SaveResult::Saved);
  store->set_int("IsSecond", 2);
  // The two views now differ: 1 is on disk and 2 waits in memory.
  EXPECT_TRUE(same_value(store->find_saved("IsSecond"), std::int32_t{1}));
  EXPECT_EQ(store->get_int("IsSecond"), 2);
  // A save with nothing changed has nothing to do, and succeeds.
  ASSERT_EQ(store->save(), SaveResult::Saved);
  // The save above wrote the 2, so this is the one with nothing to do.
  ASSERT_EQ(store->save(), SaveResult::Saved);
  EXPECT_TRUE(same_value(store->find_saved("IsSecond"), std::int32_t{2}));
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits and keeps the permissions. If stat failed, the zeroed struct
  // yields 0, which matches none of the expected modes.
  return st.st_mode & 07777;
}

TEST(SqliteStoreTest, CreatesMissingFoldersAndFilesForTheUserAlone) {
  TempDir dir;
  // Two folder levels are missing here, and both must be created with the narrow mode.
  const std::string path = dir.file("data/qzt-miner/prefs.sqlite");
  auto store = open_store(path);
  ASSERT_TRUE(store);
  store->set_string("wallet", "secret");
  ASSERT_EQ(store->save(), SaveResult::Saved);
  EXPECT_EQ(mode_of(dir.file("data")), 0700u);
  EXPECT_EQ(mode_of(dir.file("data/qzt-miner")), 0700u);
  EXPECT_EQ(mode_of(path), 0600u);
  // Checked while the store is open, since SQLite normally removes the log when the last
  // connection closes.
  EXPECT_EQ(mode_of(path + "-wal"), 0600u);
  // The half-built file of the creation is gone.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(SqliteStoreTest, TheLeftoverOfACreationThatDiedIsReplacedByANewStore) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  // A creation killed half-way leaves its file beside the store's path, never at it.
  testing::write_bytes(path + ".new", "SQLite format 3");
  // SQLite takes a file with this suffix for the rollback journal of the database it is named
  // after, so a stale one could be applied to a new file built under the same name.
  testing::write_bytes(path + ".new-journal", std::string(512, '\x55'));
  {
    auto store = open_store(path);
    ASSERT_TRUE(store);
    store->set_string("tag", "memo");
    ASSERT_EQ(store->save(), SaveResult::Saved);
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  EXPECT_FALSE(std::filesystem::exists(path + ".new-journal"));
  // Opening once more shows that the replacement is a complete store on disk and not just usable
  // in memory.
  auto store = open_store(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get_string("tag"), "memo");
}

}  // namespace
}  // namespace platform::store
