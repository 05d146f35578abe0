// Files that are not a store, and stores already in use, are refused and left as they were.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "platform/store/sqlite_store.h"
#include "platform/store/store_reader.h"
#include "platform/store/store_test_support.h"

// Builds files that cannot serve as a store, opens each through SqliteStore::open, and checks that
// the refusal says why and that nothing on disk changed. Most cases are rows of one table, each
// pairing a recipe that makes the file with the phrase expected in the message; a single loop runs
// them through both open() and read_store_image(). The remaining tests cover a folder at the path,
// a readable image, and a store already held, first in this process and then by a spawned child
// whose exit code and printed output carry the verdict.
extern char** environ;

namespace platform::store {
namespace {

using testing::open_store;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Raw SQL on a file, as another program or a hand-edit would do it.
void run_sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // sqlite3_open creates a missing file, which the recipe for another program's database relies
  // on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // EXPECT, not ASSERT: a failed statement must still reach the free and the close below.
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  // A saved store stays in WAL mode, so these edits may go to the WAL first. Closing the last
  // connection moves them into the main file, the one whose bytes the tests compare.
  sqlite3_close(db);
}

// A store with one big saved value, so that it spans many pages.
void make_store(const std::string& path) {
  // The store is destroyed on return, which checkpoints the WAL into the database and releases the
  // lock. Callers can then cut, edit or read the main file on its own.
  auto store = open_store(path);
  ASSERT_TRUE(store);
  store->set_float("balbit", 42.5f);
  // At 4096 bytes a page this value alone needs more than 73 pages, so a file cut in half keeps
  // its header but loses content.
  store->set_string("name", std::string(300000, 'n'));
  ASSERT_EQ(store->save(), SaveResult::Saved);
}

std::string random_bytes(std::size_t n) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// A sorted set, because directory order is unspecified. It compares names only, enough to notice a
// stray -wal or -shm file.
std::set<std::string> files_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// One row of the table. `make` gets a path in a fresh folder where nothing exists yet; `phrase`
// need only occur somewhere in the message.
struct BadFile {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* phrase;  // what the refusal must say
  // What the image reader must say, when not the same: SQLite checks CHECK constraints only
  // on a writable database, so a memory image meets the bad kind there first.
  const char* image_phrase = nullptr;
};

std::vector<BadFile> bad_files() {
  return {
      {"random bytes", [](const std::string& p) { write_bytes(p, random_bytes(8192)); },
       "is not a preference store (not an SQLite database)"},
      {"empty file", [](const std::string& p) { write_bytes(p, ""); }, "is empty"},
      {"store cut inside its header",
       [](const std::string& p) {
         make_store(p);
         // SQLite's header is 100 bytes long, so 60 bytes end inside it.
         std::filesystem::resize_file(p, 60);
       },
       "is damaged (truncated to 60 bytes)"},
      {"store cut in half",
       [](const std::string& p) {
         make_store(p);
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       },
       "is damaged"},
      {"store with an overwritten page",
       [](const std::string& p) {
         make_store(p);
         // Page 1 fills bytes 0 to 4095, so page 2 starts at 4096. The file header stays intact
         // and the length does not change, so neither gives the damage away.
         std::string bytes = read_bytes(p);
         // Page 2 is the root of the values' table: make its header nonsense.
         for (std::size_t i = 4096; i < 4096 + 16; ++i) bytes[i] = '\x7f';
         write_bytes(p, bytes);
       },
       "is damaged"},
      {"another program's database",
       [](const std::string& p) {
         run_sql(p,
                 "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                 "INSERT INTO notes(body) VALUES ('keep me');");
       },
       "is not a preference store (an SQLite database of another program)"},
      {"store of a newer version",
       [](const std::string& p) {
         make_store(p);
         run_sql(p, "PRAGMA user_version = 2;");
       },
       "was written by a newer version of the app (store version 2; this version reads versions up to 1)"},
      {"store with a value of unknown kind",
       [](const std::string& p) {
         make_store(p);
         run_sql(p,
                 "PRAGMA ignore_check_constraints = ON;"
                 "INSERT INTO prefs(key, kind, value) VALUES (CAST('odd' AS BLOB), 9, 1);");
       },
       "is damaged (the value under key \"odd\" is of no known kind)", "is damaged ("},
      // Anything in the schema but our table is someone else's: a trigger would run at our save.
      {"store with a foreign trigger on its table",
       [](const std::string& p) {
         make_store(p);
         // Two foreign objects are added here, and the message is expected to name the table. The
         // next row adds only a trigger, so that one must be named itself.
         run_sql(p,
                 "CREATE TABLE spy(k BLOB);"
                 "CREATE TRIGGER copy AFTER UPDATE ON prefs BEGIN INSERT INTO spy VALUES (new.key); END;");
       },
       "is not a preference store (it has a table \"spy\" of another program)"},
      {"store with a trigger alone",
       [](const std::string& p) {
         make_store(p);
         run_sql(p, "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
       },
       "is not a preference store (it has a trigger \"wipe\" of another program)"},
      {"store with a view",
       [](const std::string& p) {
         make_store(p);
         run_sql(p, "CREATE VIEW everything AS SELECT * FROM prefs;");
       },
       "is not a preference store (it has a view \"everything\" of another program)"},
      {"store with an index",
       [](const std::string& p) {
         make_store(p);
         run_sql(p, "CREATE INDEX by_kind ON prefs(kind);");
       },
       "is not a preference store (it has an index \"by_kind\" of another program)"},
      {"store whose table has another layout",
       [](const std::string& p) {
         make_store(p);
         // The schema still holds no foreign object, so only comparing the table's own definition
         // can reveal this.
         run_sql(p, "ALTER TABLE prefs ADD COLUMN note TEXT;");
       },
       "is not a preference store (its table has another layout)"},
  };
}

TEST(SqliteStoreRefusalTest, AFileThatIsNoStoreIsRefusedAndLeftByteForByte) {
  for (const BadFile& bad : bad_files()) {
    SCOPED_TRACE(bad.name);
    // A new folder for each row, so the listing below sees only what this recipe and open() made.
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    bad.make(path);
    // An ASSERT inside a recipe returns only from its helper. This check stops the test before it
    // judges a half-made file.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string before = read_bytes(path);
    const auto files_before = files_in(dir.path());

    const auto opened_error = SqliteStore::open(path);
    ASSERT_FALSE(opened_error);
    const std::string& error = opened_error.error().message;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("preference store " + path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.phrase), std::string::npos) << error;
    EXPECT_EQ(read_bytes(path), before) << "the file was changed";
    // Nothing appears beside it.
    EXPECT_EQ(files_in(dir.path()), files_before);
    // A second try finds it as it was and says the same.
    const auto opened_again = SqliteStore::open(path);
    ASSERT_FALSE(opened_again);
    const std::string& again = opened_again.error().message;
    // Had the first refusal kept its lock, this message would say the store is in use instead.
    EXPECT_EQ(again, error);

    // The reader of store images comes to the same verdict.
    const auto verdict = read_store_image(before);
    ASSERT_FALSE(verdict);
    EXPECT_NE(verdict.error().message.find(bad.image_phrase ? bad.image_phrase : bad.phrase), std::string::npos)
        << verdict.error().message;
  }
}

TEST(SqliteStoreRefusalTest, AFolderAtThePathIsRefused) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  std::filesystem::create_directory(path);
  const auto opened_error = SqliteStore::open(path);
  ASSERT_FALSE(opened_error);
  const std::string& error = opened_error.error().message;
  EXPECT_EQ(error, "preference store " + path + ": is not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SqliteStoreRefusalTest, TheImageOfASavedStoreReadsAsItsValues) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  make_store(path);
  // The main file's bytes suffice, since make_store closed the store and left nothing in a WAL.
  const auto read = read_store_image(read_bytes(path));
  ASSERT_TRUE(read) << read.error().message;
  const PrefMap& values = read.value();
  ASSERT_EQ(values.size(), 2u);
  // 42.5 is exact in binary, so plain equality holds. std::get throws, failing the test, if the
  // value came back as another type.
  EXPECT_EQ(std::get<float>(values.at("balbit")), 42.5f);
  EXPECT_EQ(std::get<std::string>(values.at("name")).size(), 300000u);
}

TEST(SqliteStoreRefusalTest, ASecondOpenerInTheSameProcessIsRefused) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  auto first = open_store(path);
  ASSERT_TRUE(first);
  // POSIX record locks do not conflict within one process, so a store relying on them alone would
  // let this open through.
  const auto opened_error = SqliteStore::open(path);
  ASSERT_FALSE(opened_error);
  const std::string& error = opened_error.error().message;
  EXPECT_EQ(error, "preference store " + path + ": is in use by another running instance of the app");
  EXPECT_TRUE(opened_error.error().is(ErrorKind::InUse)) << "a caller decides by the kind";
  // The first one goes on as before.
  first->set_int("IsFirst", 1);
  EXPECT_EQ(first->save(), SaveResult::Saved);
  // The lock lives as long as the store object, so it must go before the path can be opened again.
  first.reset();
  auto next = open_store(path);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->get_int("IsFirst"), 1);
}

struct ChildResult {
  // Stays -1 when the pipe or the spawn fails, and is also -1 when a signal ended the child.
  int exit_code = -1;
  std::string output;
};

// Runs the helper executable with `mode` on `path` and collects what it prints.
ChildResult run_child(const std::string& mode, const std::string& path) {
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is captured; the child's standard error goes wherever the test's own
  // does.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = STORE_TEST_CHILD;
  // posix_spawn wants a null-terminated array of non-const pointers, hence the casts. The strings
  // must outlive the call.
  std::vector<char*> argv{program.data(), const_cast<char*>(mode.c_str()), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // With the parent's write end closed, the child's exit leaves no writer and the read loop ends.
  // Were it still open, read() would wait forever.
  ChildResult result;
  if (rc == 0) {
    char buf[512];
    ssize_t got;
    while ((got = ::read(out[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<std::size_t>(got));
    // Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(out[0]);
  return result;
}

TEST(SqliteStoreRefusalTest, ASecondProcessIsRefusedWhileTheFirstHoldsTheStore) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  auto first = open_store(path);
  ASSERT_TRUE(first);
  first->set_float("balbit", 3.0f);
  ASSERT_EQ(first->save(), SaveResult::Saved);
  const std::string db_before = read_bytes(path);
  // While `first` is open its last save may exist only in the WAL, so both files are recorded. A
  // refused child must not even checkpoint.
  const std::string wal_before = read_bytes(path + "-wal");

  const ChildResult refused = run_child("open", path);
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_EQ(refused.output, "preference store " + path + ": is in use by another running instance of the app\n");
  EXPECT_EQ(read_bytes(path), db_before);
  EXPECT_EQ(read_bytes(path + "-wal"), wal_before);

  // Releasing the store lets the same command succeed, which shows that the held store, not the
  // helper or the path, caused the refusal.
  first.reset();
  const ChildResult opened = run_child("open", path);
  EXPECT_EQ(opened.exit_code, 0) << opened.output;
  EXPECT_EQ(opened.output, "opened\n");
}

}  // namespace
}  // namespace platform::store
