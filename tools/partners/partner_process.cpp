/*
 * Starts the partner server as a child process, learns its address from what it prints, and ends
 * it again. Each constructor settles the state folder and then calls start(), which spawns the
 * child with pipes on its stdin and stdout and reads until the "listening on" line. The write end
 * of the stdin pipe stays open in stdin_fd_ for as long as the child should run. stop() ends and
 * reaps the child, and the destructor calls it before it removes a folder the object made itself.
 */
#include "partner_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace partners::testing {
namespace {

std::filesystem::path make_temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qzt-partners-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temp folder");
  return pattern;
}

}  // namespace

TempDir::TempDir() : path_(make_temp_dir()) {}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal through ec, where the other would throw out
  // of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// QZT_PARTNERS names another build of it (a benchmark run against an older one, say).
std::string PartnerProcess::executable() {
  const char* other = std::getenv("QZT_PARTNERS");
  return other != nullptr && *other != '\0' ? other : QZT_PARTNERS_EXE;
}

PartnerProcess::PartnerProcess(std::vector<std::string> args) : state_dir_(make_temp_dir()), own_state_dir_(true) {
  start(std::move(args));
}

PartnerProcess::PartnerProcess(std::vector<std::string> args, std::filesystem::path state_dir)
    : state_dir_(std::move(state_dir)) {
  start(std::move(args));
}

PartnerProcess::PartnerProcess(std::vector<std::string> args, std::filesystem::path state_dir,
                               std::filesystem::path stderr_file)
    : state_dir_(std::move(state_dir)), stderr_file_(std::move(stderr_file)) {
  start(std::move(args));
}

void PartnerProcess::start(std::vector<std::string> args) {
  // A free port unless the caller names one (a partner started again at the same address).
  const bool port_given = std::find(args.begin(), args.end(), "--port") != args.end();
  std::vector<std::string> argv_text = {executable(), "--state", state_dir_.string(), "--exit-with-stdin"};
  if (!port_given) argv_text.insert(argv_text.end(), {"--port", "0"});
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  // These pointers lead into the strings of argv_text, which must stay unchanged until posix_spawn
  // has returned.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  int in[2];
  // With O_CLOEXEC the child keeps only the dup2 copies. If it inherited in[1] as well, its stdin
  // would never reach end of file when this process dies.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("cannot create pipes");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  if (!stderr_file_.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held its own copy of out[1], the read loop below would see no end of file
  // from a child that exits early.
  close(out[1]);
  close(in[0]);
  stdin_fd_ = in[1];
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + executable());
  }

  // Reads stdout until the "listening on" line, for at most 30 s (sanitizer builds start slowly).
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The newline is awaited too, since a read may end in the middle of the URL.
  while (text.find("listening on ") == std::string::npos || text.back() != '\n') {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);

  const std::size_t listening = text.find("listening on ");
  if (listening == std::string::npos) {
    // A constructor that throws gets no destructor call, so the child has to be ended here.
    stop();
    throw std::runtime_error("qzt-partners did not start; it printed: " + text);
  }
  const std::size_t url_start = listening + 13;
  base_url_ = text.substr(url_start, text.find('\n', url_start) - url_start);
  port_ = std::atoi(base_url_.substr(base_url_.rfind(':') + 1).c_str());
  if (const std::size_t ca = text.find("ca: "); ca != std::string::npos)
    ca_file_ = text.substr(ca + 4, text.find('\n', ca) - ca - 4);
}

int PartnerProcess::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // A child ended by SIGTERM itself, signal 15, gives 143.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A second stop() then skips the kill, whose pid could belong to another process by now, and
    // returns the stored status.
    pid_ = -1;
  }
  if (stdin_fd_ >= 0) {
    close(stdin_fd_);
    stdin_fd_ = -1;
  }
  return exit_status_;
}

PartnerProcess::~PartnerProcess() {
  stop();
  if (own_state_dir_) {
    std::error_code ec;
    std::filesystem::remove_all(state_dir_, ec);
  }
}

}  // namespace partners::testing
