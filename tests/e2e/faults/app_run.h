#pragma once
// One run of the real qzt-miner, headless, on a script file, for the fault tests: its standard
// output read line by line as it comes, and a SIGKILL at any moment.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace faults {

// The qzt-miner this build made.
std::string miner_executable();

class AppRun {
 public:
  // Starts `qzt-miner --headless --script SCRIPT ARGS...`; standard error goes to `err_file`.
  // Throws std::runtime_error when it cannot start.
  AppRun(const std::filesystem::path& script, const std::vector<std::string>& args,
         const std::filesystem::path& err_file);
  ~AppRun();                       // kills a run still going
  AppRun(const AppRun&) = delete;  // one owner reaps the process
  AppRun& operator=(const AppRun&) = delete;

  pid_t pid() const { return pid_; }

  // Reads until `done(lines)` holds, the output ends or `limit` passes; whether it held.
  bool read_until(const std::function<bool(const std::vector<std::string>&)>& done, std::chrono::milliseconds limit);
  // Reads until `done(lines)` holds or the output ends; whether it held.
  bool read_until(const std::function<bool(const std::vector<std::string>&)>& done);
  // SIGKILL, then every line written before it; the wait status.
  int kill_and_drain();
  // Reads to the end of the output and reaps the run; kills it when `limit` passes first.
  // The wait status.
  int finish(std::chrono::milliseconds limit);

  // Complete lines so far, without their line ends.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  bool read_some(int timeout_ms);
  int reap();

  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

// Writes `text` to `path` (a script, a content document).
void write_file(const std::filesystem::path& path, const std::string& text);
std::string read_file(const std::filesystem::path& path);

// The exit status as words, for messages ("exit 1", "signal 9").
std::string describe_status(int status);

}  // namespace faults
