// The durable store's save: its latency after a typical change of about twenty keys, and the
// number of fsyncs it costs. The goal is one fsync per save.
//
// BM_StoreSave measures the store as built. BM_CheckpointPolicy replays the same transaction on
// a raw connection with the store's schema and pragmas, to compare checkpoint policies: SQLite's
// automatic checkpoint every N WAL pages, or none until the connection closes.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/sqlite_store.h"
#include "platform/store/store_schema.h"
#include "platform/store/store_vfs.h"

namespace {

using platform::store::SqliteStore;
namespace vfs = platform::store::vfs;

// On the disk the app would use, not a memory file system: fsyncs must cost what they cost.
class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("QZT_BENCH_DIR");
    std::string pattern = std::string(base != nullptr ? base : "/var/tmp") + "/qzt-store-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  std::string file() const { return path_ + "/prefs.sqlite"; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// The app's keys: balance, sixteen slots, four counts, four tier flags, three first-run flags,
// four profile texts and the reload flag.
std::vector<std::string> app_keys() {
  std::vector<std::string> keys{"balbit",  "miner1",   "miner2",  "miner5", "miner9", "m1on",   "m2on", "m5on", "m9on",
                                "IsFirst", "IsSecond", "IsThird", "name",   "email",  "wallet", "tag",  "call"};
  for (int i = 1; i <= 16; ++i) keys.push_back("zan" + std::to_string(i));
  return keys;
}

void fill(SqliteStore& store, const std::vector<std::string>& keys, int generation, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& key = keys[i];
    if (key.starts_with("Is")) {
      store.set_int(key, generation);
    } else if (key.starts_with("m") && key.ends_with("on")) {
      store.set_string(key, generation % 2 ? "ON" : "OFF");
    } else if (key == "name" || key == "email" || key == "wallet" || key == "tag") {
      store.set_string(key, key + " of user " + std::to_string(generation) + "@example.test");
    } else {
      store.set_float(key, 0.00001f * static_cast<float>(generation + static_cast<int>(i)));
    }
  }
}

struct SyncTally {
  std::uint64_t total = 0;
  std::uint64_t most = 0;
  void add(std::uint64_t n) {
    total += n;
    most = std::max(most, n);
  }
  void report(benchmark::State& state) const {
    state.counters["fsyncs_per_save"] =
        benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
    state.counters["max_fsyncs_in_a_save"] = benchmark::Counter(static_cast<double>(most));
  }
};

// A save after changing `range(0)` of the app's keys, on a store that is already open and has
// been saved once (the first save of a run also creates the WAL; see BM_FirstSaveAfterOpen).
void BM_StoreSave(benchmark::State& state) {
  BenchDir dir;
  std::string error;
  std::unique_ptr<SqliteStore> store;
  if (dir.ok()) {
    auto opened = SqliteStore::open(dir.file());
    if (opened) store = std::move(opened).value();
    else error = opened.error().message;
  }
  if (!store) {
    state.SkipWithError(error.empty() ? "no bench folder" : error.c_str());
    return;
  }
  const auto keys = app_keys();
  const auto changed = static_cast<std::size_t>(state.range(0));
  fill(*store, keys, 0, keys.size());
  store->save();
  SyncTally syncs;
  int generation = 1;
  for (auto _ : state) {
    state.PauseTiming();
    fill(*store, keys, generation++, changed);
    const std::uint64_t before = vfs::sync_count();
    state.ResumeTiming();
    if (store->save() != platform::SaveResult::Saved) {
      state.SkipWithError("save failed");
      break;
    }
    syncs.add(vfs::sync_count() - before);
  }
  syncs.report(state);
}
BENCHMARK(BM_StoreSave)->Arg(1)->Arg(20)->Arg(33)->Unit(benchmark::kMicrosecond);

// The first save of a run: the WAL is new, so SQLite also syncs its header and the folder.
void BM_FirstSaveAfterOpen(benchmark::State& state) {
  BenchDir dir;
  const auto keys = app_keys();
  SyncTally syncs;
  int generation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    auto opened_store = SqliteStore::open(dir.file());
    if (!opened_store) error = opened_store.error().message;
    std::unique_ptr<SqliteStore> store = opened_store ? std::move(opened_store).value() : nullptr;
    if (!store) {
      state.SkipWithError(error.c_str());
      break;
    }
    fill(*store, keys, generation++, 20);
    const std::uint64_t before = vfs::sync_count();
    state.ResumeTiming();
    store->save();
    state.PauseTiming();
    syncs.add(vfs::sync_count() - before);
    store.reset();  // closing checkpoints; not part of the save
    state.ResumeTiming();
  }
  syncs.report(state);
}
BENCHMARK(BM_FirstSaveAfterOpen)->Unit(benchmark::kMicrosecond);

// The store's transaction on a raw connection with wal_autocheckpoint = range(0) (0: never, so
// only closing checkpoints). Each save writes 20 keys.
void BM_CheckpointPolicy(benchmark::State& state) {
  BenchDir dir;
  {
    std::string error;
    // Creates the file with the store's schema.
    auto opened_store = SqliteStore::open(dir.file());
    if (!opened_store) error = opened_store.error().message;
    std::unique_ptr<SqliteStore> store = opened_store ? std::move(opened_store).value() : nullptr;
    if (!store) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(dir.file().c_str(), &db, SQLITE_OPEN_READWRITE, vfs::name());
  const std::string pragmas = "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA wal_autocheckpoint = " +
                              std::to_string(state.range(0)) + ";";
  sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db, platform::store::kUpsertSql, -1, &upsert, nullptr);
  const auto keys = app_keys();
  SyncTally syncs;
  int generation = 0;
  for (auto _ : state) {
    const std::uint64_t before = vfs::sync_count();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < 20; ++i) {
      const float value = 0.00001f * static_cast<float>(generation + static_cast<int>(i));
      sqlite3_bind_blob(upsert, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
      platform::store::bind_value(upsert, 2, platform::PrefValue(value));
      sqlite3_step(upsert);
      sqlite3_reset(upsert);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    ++generation;
    syncs.add(vfs::sync_count() - before);
  }
  std::error_code ec;
  const auto wal_bytes = std::filesystem::file_size(dir.file() + "-wal", ec);
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  syncs.report(state);
  state.counters["wal_kib_at_end"] = benchmark::Counter(ec ? 0.0 : static_cast<double>(wal_bytes) / 1024.0);
}
BENCHMARK(BM_CheckpointPolicy)->Arg(1000)->Arg(100)->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
