// The store keeps to the file it opened and locks that file, whatever path reaches it: a store
// moved or replaced under a running app is never written through its old name, and a second
// app comes in by no other path. Nothing is followed through a symlink the store would create.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "platform/log.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store_test_support.h"

namespace platform::store {
namespace {

using testing::open_store;
using testing::read_bytes;
using testing::TempDir;

std::string integrity_of(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return verdict;
}

// A closed store at `path` holding `name`, with pages enough that a stray WAL frame would show.
void make_closed_store(const std::string& path, const std::string& name) {
  auto store = open_store(path);
  ASSERT_TRUE(store);
  store->set_string("name", name);
  store->set_string("padding", std::string(20000, 'p'));
  ASSERT_EQ(store->save(), SaveResult::Saved);
}

TEST(SqliteStoreIdentityTest, AStoreReplacedWhileOpenIsNotWrittenAndKeepsItsValues) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  const std::string other = dir.file("other.sqlite");
  make_closed_store(other, "the other player");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  Log log;
  auto lines = std::make_shared<MemorySink>();
  log.add_sink(lines);
  auto store = open_store(path);
  ASSERT_TRUE(store);
  store->set_log(&log);
  store->set_int("coins", 5);
  store->set_string("padding", std::string(30000, 'q'));
  ASSERT_EQ(store->save(), SaveResult::Saved);

  // As `mv other.sqlite prefs.sqlite` would do it, the WAL of ours left beside.
  std::filesystem::rename(other, path);
  const std::string swapped_in = read_bytes(path);
  store->set_int("coins", 10);
  EXPECT_EQ(store->save(), SaveResult::Failed);
  ASSERT_EQ(lines->lines().size(), 1u);
  EXPECT_NE(lines->lines()[0].find("save failed, 1 changed values kept for the next save: the path names "
                                   "another file now"),
            std::string::npos)
      << lines->lines()[0];
  EXPECT_EQ(store->get_int("coins"), 10);
  EXPECT_EQ(store->save(), SaveResult::Failed);  // and again, never through the old name
  store.reset();

  EXPECT_EQ(read_bytes(path), swapped_in);
  EXPECT_EQ(integrity_of(path), "ok");
  auto next = open_store(path);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->get_string("name"), "the other player");
  EXPECT_EQ(next->get_int("coins"), 0);
}

TEST(SqliteStoreIdentityTest, AStoreMovedAwayFailsItsSavesUntilItIsBack) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  auto store = open_store(path);
  ASSERT_TRUE(store);
  store->set_int("coins", 5);
  ASSERT_EQ(store->save(), SaveResult::Saved);
  std::filesystem::rename(path, dir.file("aside.sqlite"));
  store->set_int("coins", 7);
  EXPECT_EQ(store->save(), SaveResult::Failed);
  EXPECT_FALSE(std::filesystem::exists(path)) << "a new file was made at the old name";
  std::filesystem::rename(dir.file("aside.sqlite"), path);
  EXPECT_EQ(store->save(), SaveResult::Saved);
  store.reset();
  auto next = open_store(path);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->get_int("coins"), 7);
}

TEST(SqliteStoreIdentityTest, ASecondOpenerIsRefusedByEveryPathToTheFile) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  auto first = open_store(path);
  ASSERT_TRUE(first);
  std::filesystem::create_symlink(path, dir.file("link.sqlite"));
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink("../prefs.sqlite", dir.file("sub/relative.sqlite"));
  std::filesystem::create_hard_link(path, dir.file("hard.sqlite"));
  // What an older build locked instead of the file: gone, it lets nobody in.
  std::filesystem::remove(path + ".lock");
  for (const char* name : {"link.sqlite", "sub/relative.sqlite", "hard.sqlite", "prefs.sqlite"}) {
    const auto opened_error = SqliteStore::open(dir.file(name));
    ASSERT_FALSE(opened_error) << name;
    const std::string& error = opened_error.error().message;
    EXPECT_NE(error.find("is in use by another running instance of the app"), std::string::npos) << error;
  }
  first->set_int("kept", 1);
  EXPECT_EQ(first->save(), SaveResult::Saved);
}

TEST(SqliteStoreIdentityTest, AStoreReachedThroughASymlinkReadsWhatItsWalHolds) {
  TempDir dir;
  const std::string real = dir.file("prefs.sqlite");
  const std::string link = dir.file("link.sqlite");
  make_closed_store(real, "first");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::filesystem::create_symlink(real, link);
  auto store = open_store(link);
  ASSERT_TRUE(store);
  store->set_string("name", "second");
  ASSERT_EQ(store->save(), SaveResult::Saved);
  ASSERT_TRUE(std::filesystem::exists(real + "-wal"));
  // The connection stays open, as after a crash: the last save is in the WAL beside the file.
  const std::string db_copy = read_bytes(real), wal_copy = read_bytes(real + "-wal");
  store.reset();
  testing::write_bytes(real, db_copy);
  testing::write_bytes(real + "-wal", wal_copy);
  auto again = open_store(link);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_string("name"), "second");
}

TEST(SqliteStoreIdentityTest, NothingIsCreatedThroughASymlink) {
  TempDir dir;
  const std::string target = dir.file("elsewhere");
  {
    // At the store's own path: a dangling symlink is refused, its target not made.
    const std::string path = dir.file("dangling.sqlite");
    std::filesystem::create_symlink(target, path);
    const auto opened_error = SqliteStore::open(path);
    ASSERT_FALSE(opened_error);
    const std::string& error = opened_error.error().message;
    EXPECT_EQ(error, "preference store " + path + ": is a symbolic link to a missing file");
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  {
    // Where the WAL goes: saves fail and say why; nothing is written there.
    const std::string path = dir.file("prefs.sqlite");
    make_closed_store(path, "first");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::filesystem::create_symlink(target, path + "-wal");
    Log log;
    auto lines = std::make_shared<MemorySink>();
    log.add_sink(lines);
    auto store = open_store(path);
    ASSERT_TRUE(store);
    store->set_log(&log);
    store->set_string("name", "second");
    EXPECT_EQ(store->save(), SaveResult::Failed);
    ASSERT_EQ(lines->lines().size(), 1u);
    EXPECT_NE(lines->lines()[0].find("-wal is a symbolic link, which the store does not follow"), std::string::npos)
        << lines->lines()[0];
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

}  // namespace
}  // namespace platform::store
