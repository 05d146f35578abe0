// A saver killed with SIGKILL at random moments, again and again: each time the store must pass
// SQLite's integrity check and hold exactly the last completed save or the one in flight.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "platform/store/sqlite_store.h"
#include "platform/store/store_crash_values.h"
#include "platform/store/store_test_support.h"

extern char** environ;

namespace platform::store {
namespace {

using testing::generation_mismatch;
using testing::TempDir;

constexpr int kRounds = 240;

// What the killed saver said: the highest generation it began to save and the highest saved.
struct Reports {
  std::int32_t began = 0;
  std::int32_t completed = 0;
  int lines = 0;
};

class Saver {
 public:
  explicit Saver(const std::string& path) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = STORE_TEST_CHILD;
    std::string mode = "save-loop";
    std::string file = path;
    char* argv[] = {program.data(), mode.data(), file.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    fd_ = out[0];
  }
  ~Saver() {
    if (fd_ >= 0) ::close(fd_);
  }
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;
  bool started() const { return pid_ > 0; }

  // Reads until `lines` reports arrived; false when the saver ended first.
  bool wait_for(int lines) {
    while (reports_.lines < lines) {
      if (!read_some()) return false;
    }
    return true;
  }
  // Kills the saver and collects what it wrote before it died; the wait status.
  int kill_and_drain() {
    ::kill(pid_, SIGKILL);
    while (read_some()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return status;
  }
  const Reports& reports() const { return reports_; }

 private:
  bool read_some() {
    char buf[256];
    ssize_t got;
    do {
      got = ::read(fd_, buf, sizeof buf);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    pending_.append(buf, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
      std::istringstream line(pending_.substr(0, end));
      char phase = 0;
      std::int32_t n = 0;
      line >> phase >> n;
      (phase == 'A' ? reports_.completed : reports_.began) = n;
      ++reports_.lines;
    }
    return true;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string pending_;
  Reports reports_;
};

// SQLite's full check, read-only, before the store's own open gets to recover anything.
std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

TEST(StoreCrashTest, AKilledSaverLeavesTheLastCompletedSaveOrTheOneInFlight) {
  TempDir dir;
  const std::string path = dir.file("prefs.sqlite");
  std::mt19937 rng(20261223);
  // How many reports to wait for before the kill (0: during the start), then how long.
  std::uniform_int_distribution<int> reports_before_kill(0, 9);
  std::uniform_int_distribution<int> delay_us(0, 1500);
  std::int32_t saved = 0;
  int killed_in_flight = 0;
  int in_flight_kept = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Saver saver(path);
    ASSERT_TRUE(saver.started());
    ASSERT_TRUE(saver.wait_for(reports_before_kill(rng))) << "the saver ended by itself";
    // Real time on purpose: the kill has to land anywhere inside real file I/O.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    const int status = saver.kill_and_drain();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saver ended by itself with status " << status;
    const Reports& r = saver.reports();
    const std::int32_t completed = r.completed > 0 ? r.completed : saved;
    const bool in_flight = r.began > completed;
    killed_in_flight += in_flight ? 1 : 0;

    if (!std::filesystem::exists(path)) {
      ASSERT_EQ(completed, 0) << "a completed save left no file";
      continue;
    }
    ASSERT_EQ(integrity(path), "ok");
    std::string error;
    auto opened_store = SqliteStore::open(path);
    if (!opened_store) error = opened_store.error().message;
    std::unique_ptr<SqliteStore> store = opened_store ? std::move(opened_store).value() : nullptr;
    ASSERT_TRUE(store) << error;
    const std::int32_t held = store->get_int("counter");
    if (in_flight && held == r.began) {
      ++in_flight_kept;
    } else {
      ASSERT_EQ(held, completed) << (in_flight ? "in flight: " + std::to_string(r.began) : "nothing in flight");
    }
    if (held == 0) {
      EXPECT_EQ(store->find("counter"), nullptr);
    } else {
      ASSERT_EQ(generation_mismatch(*store, held), "") << "of generation " << held << " differs";
    }
    saved = held;
  }
  EXPECT_GT(saved, 0) << "no save ever completed";
  std::printf("%d rounds, %d saves; %d kills hit a save in flight, which %d of them kept\n", kRounds, saved,
              killed_in_flight, in_flight_kept);
}

}  // namespace
}  // namespace platform::store
