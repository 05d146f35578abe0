#pragma once
// The state folder's lock (partners.lock in it), held while the CA and the server certificate
// are read, made or changed, so that partners starting at once on one folder agree on one CA:
// the first makes it, the others wait and then use it. The lock goes with the process.

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace partners {

// Another partner held the folder for longer than we would wait.
struct StateFolderBusy : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class StateLock {
 public:
  // Waits at most `patience` for the lock, with a line on standard error when it has to wait.
  // Throws StateFolderBusy when the wait runs out, std::runtime_error when there is no lock file.
  StateLock(const std::filesystem::path& state_dir, std::chrono::milliseconds patience);
  ~StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace partners
