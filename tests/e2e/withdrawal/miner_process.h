#pragma once
// Runs the real qzt-miner headless on a scenario script, for end-to-end tests that look at more
// than a script can: the relay's record of notices, one store file across several runs, a kill.
//
// Output goes to files beside the script, so a run that prints much never blocks on a pipe.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

struct MinerResult {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  std::string out;  // standard output: "log: " lines and dumps
  std::string err;
};

// Writes `text` to `dir`/`name` and returns the path.
std::filesystem::path write_script(const std::filesystem::path& dir, std::string_view name, std::string_view text);

class MinerProcess {
 public:
  // Free: runs on its own. Traced: stops at its exec for this process to trace with ptrace; the
  // tracer reports the end with ended().
  enum class Start { Free, Traced };
  // The exit status of a Traced start that the system refused to trace.
  static constexpr int kTracingRefused = 121;

  // Starts `qzt-miner --headless --script SCRIPT ARGS...`.
  MinerProcess(const std::filesystem::path& script, std::vector<std::string> args, Start start = Start::Free);
  ~MinerProcess();                             // kills a process that still runs
  MinerProcess(const MinerProcess&) = delete;  // one owner waits for the process
  MinerProcess& operator=(const MinerProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The tracer reaped the process with this wait status.
  void ended(int wait_status);
  // Waits at most `timeout` for the end (then kills it) and returns what it printed.
  MinerResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(45));

 private:
  pid_t pid_ = -1;
  int wait_status_ = 0;
  bool reaped_ = false;
  std::filesystem::path out_file_;
  std::filesystem::path err_file_;
};

// Runs the script to its end.
MinerResult run_miner(const std::filesystem::path& script, std::vector<std::string> args);

// The texts that `dump` printed for objects named `name`, in the order printed, unquoted.
std::vector<std::string> dumped_texts(const std::string& out, std::string_view name);

// The notices a relay recorded in its notices.jsonl: each one's fields, in the order received.
using NoticeFields = std::vector<std::pair<std::string, std::string>>;
std::vector<NoticeFields> read_notices(const std::filesystem::path& file);

// A port on 127.0.0.1 that nothing listened on a moment ago.
int unused_port();

// A run's output for a failure message.
std::string describe(const MinerResult& result);

}  // namespace e2e
