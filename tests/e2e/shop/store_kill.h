#pragma once
// Kills a traced qzt-miner with SIGKILL at a chosen point of its store's file I/O, so that a
// test can end the real process between a purchase's record and its grant's save, or right
// after that save.
//
// The points are found in the system calls the process makes on its store's write-ahead log:
// each save is one transaction, made durable by a sync of the log. The purchase's record is the
// first transaction that writes the product's record line ("<transaction id>\t<product id>");
// the grant's save is the next one.
//   BeforeTheGrantsSave: at the first write to the store after the record's sync, before the
//     kernel runs it, so no byte of the grant's transaction reaches the file.
//   AfterTheGrantsSave: when the sync that ends the next transaction returns.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "miner_process.h"

namespace e2e {

enum class KillPoint { BeforeTheGrantsSave, AfterTheGrantsSave };

struct KillOutcome {
  bool killed_at_point = false;  // false: the process ended without reaching the point
  bool tracing_refused = false;  // the system allows no ptrace here
  std::string trace;             // what was seen, for a failure message
};

// `process` must have been started Traced; this reaps it and reports the end to it. Bounded by
// `timeout`, after which the process is killed and the point counts as not reached.
KillOutcome kill_at(MinerProcess& process, const std::filesystem::path& store, const std::string& product,
                    KillPoint point, std::chrono::milliseconds timeout = std::chrono::seconds(45));

}  // namespace e2e
