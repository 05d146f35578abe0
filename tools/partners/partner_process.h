#pragma once
// Runs qzt-partners for a test or a benchmark: a fresh state folder, a free port, and a stop
// when the object goes. The partner also stops if this process dies (its stdin closes).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace partners::testing {

class PartnerProcess {
 public:
  // Starts `qzt-partners --port 0 --state <temp> <args...>` and waits until it listens.
  // `--port N` among the args takes the place of `--port 0`.
  // Throws std::runtime_error when it does not come up.
  explicit PartnerProcess(std::vector<std::string> args = {});
  // Same, with a state folder the caller owns (kept afterwards).
  PartnerProcess(std::vector<std::string> args, std::filesystem::path state_dir);
  // Same, with its standard error written to `stderr_file` (for tests that read its log).
  PartnerProcess(std::vector<std::string> args, std::filesystem::path state_dir, std::filesystem::path stderr_file);
  ~PartnerProcess();
  PartnerProcess(const PartnerProcess&) = delete;  // one owner stops the process
  PartnerProcess& operator=(const PartnerProcess&) = delete;

  // Sends SIGTERM and returns the exit status (a signal number as 128 + n). Idempotent.
  int stop();

  int port() const { return port_; }
  pid_t pid() const { return pid_; }                         // -1 once stopped
  const std::string& base_url() const { return base_url_; }  // "https://127.0.0.1:PORT"
  const std::string& ca_file() const { return ca_file_; }    // empty with --http
  const std::filesystem::path& state_dir() const { return state_dir_; }
  std::filesystem::path notices_file() const { return state_dir_ / "notices.jsonl"; }

  static std::string executable();  // the build's, or $QZT_PARTNERS

 private:
  void start(std::vector<std::string> args);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int exit_status_ = -1;
  int port_ = 0;
  std::string base_url_;
  std::string ca_file_;
  std::filesystem::path state_dir_;
  std::filesystem::path stderr_file_;
  bool own_state_dir_ = false;
};

// A folder under the system's temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace partners::testing
