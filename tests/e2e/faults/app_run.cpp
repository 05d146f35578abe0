/*
 * Spawns a child process with its standard output on a pipe and turns that pipe into a growing
 * list of lines. The reading methods go through read_some, which does one poll and one read, moves
 * complete lines to lines_ and keeps the unfinished tail in pending_. A run is ended by finish or
 * kill_and_drain, which both read first and then call reap; the destructor covers a run that
 * neither has ended.
 */
#include "app_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace faults {

std::string miner_executable() { return QZT_MINER_EXE; }

AppRun::AppRun(const std::filesystem::path& script, const std::vector<std::string>& args,
               const std::filesystem::path& err_file) {
  std::vector<std::string> argv_text = {miner_executable(), "--headless", "--script", script.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  // These pointers refer to the strings in argv_text, so that vector must not change or go away
  // before the spawn.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // Close-on-exec leaves the child only the copy made by dup2. The end of the output can be seen
  // only once every write end is closed, including the parent's, closed below.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string err = err_file.string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + miner_executable());
  }
  out_fd_ = out[0];
}

AppRun::~AppRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    reap();
  }
  if (out_fd_ >= 0) ::close(out_fd_);
}

bool AppRun::read_some(int timeout_ms) {
  pollfd p{out_fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  // A timeout returns true, a failed poll false.
  if (ready <= 0) return ready == 0;  // nothing yet, but not the end either
  char buffer[4096];
  ssize_t got;
  do {
    got = ::read(out_fd_, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  pending_.append(buffer, static_cast<std::size_t>(got));
  // With "ab\ncd" pending, "ab" becomes a line and "cd" waits for its line end; if the output ends
  // there, "cd" never reaches lines_.
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
    lines_.push_back(pending_.substr(0, end));
  return true;
}

bool AppRun::read_until(const std::function<bool(const std::vector<std::string>&)>& done,
                        std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done(lines_)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !read_some(static_cast<int>(left))) return done(lines_);
  }
  return true;
}

bool AppRun::read_until(const std::function<bool(const std::vector<std::string>&)>& done) {
  while (!done(lines_)) {
    if (!read_some(-1)) return done(lines_);
  }
  return true;
}

int AppRun::reap() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the number may be reused by another process, so the destructor must not signal
  // it.
  pid_ = -1;
  return status;
}

int AppRun::kill_and_drain() {
  ::kill(pid_, SIGKILL);
  // Bytes written before the kill stay in the pipe, so they are read up to its end.
  while (read_some(-1)) {
  }
  return reap();
}

int AppRun::finish(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // Less than a whole millisecond left counts as passed.
    if (left <= 0) return kill_and_drain();
    if (!read_some(static_cast<int>(left))) break;
  }
  return reap();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace faults
