/*
 * Forks and execs the miner with its output sent to files, waits for its end and reads those files
 * back; the free functions write its scripts and parse what it and the relay leave behind. The
 * reaped_ flag ties the process's methods together: finish() and the destructor wait for the pid
 * only while it is unset, and ended() sets it when a tracer has already collected the status.
 */
#include "miner_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// The text of a dump line's quoted part, with the escapes the runner writes undone.
std::string unquote(std::string_view quoted) {
  std::string text;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    // The loop skips the outer quotes. A backslash just before the closing quote has nothing to
    // escape and is kept as it is.
    if (quoted[i] != '\\' || i + 2 >= quoted.size()) {
      text += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    // Any character but n and t stands for itself, so an escaped quote or backslash just loses its
    // backslash.
    text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return text;
}

}  // namespace

std::filesystem::path write_script(const std::filesystem::path& dir, std::string_view name, std::string_view text) {
  const std::filesystem::path path = dir / name;
  // The temporary stream is flushed and closed at the end of this statement, so a process started
  // next reads the whole script.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

MinerProcess::MinerProcess(const std::filesystem::path& script, std::vector<std::string> args, Start start)
    : out_file_(script.string() + ".out"), err_file_(script.string() + ".err") {
  std::vector<std::string> words = {QZT_MINER_EXE, "--headless", "--script", script.string()};
  words.insert(words.end(), args.begin(), args.end());
  // argv points into the strings of words, so words must stay alive and unchanged until the exec.
  // Both are built before the fork because the child may not allocate memory.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string out = out_file_.string();
  const std::string err = err_file_.string();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to the exec.
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int n = open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || n < 0 || dup2(o, STDOUT_FILENO) < 0 || dup2(e, STDERR_FILENO) < 0 ||
        dup2(n, STDIN_FILENO) < 0)
      _exit(120);
    // After PTRACE_TRACEME the exec stops the child with a SIGTRAP, which is the first stop the
    // tracer waits for. The exit codes tell failures apart: 120 for the redirections, 121 for
    // refused tracing, 122 for the exec.
    if (start == Start::Traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kTracingRefused);
    execv(argv[0], argv.data());
    _exit(122);
  }
}

MinerProcess::~MinerProcess() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void MinerProcess::ended(int wait_status) {
  wait_status_ = wait_status;
  reaped_ = true;
}

MinerResult MinerProcess::finish(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!reaped_) {
    // WNOHANG returns at once while the child runs, which lets the loop check the deadline every
    // 10 ms. Asking before that check means a child that has already ended keeps its own status
    // instead of being reported as killed.
    const pid_t done = waitpid(pid_, &wait_status_, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &wait_status_, 0);
      reaped_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Read only after the child has ended, so the files hold all that it wrote.
  return {status_of(wait_status_), read_file(out_file_), read_file(err_file_)};
}

MinerResult run_miner(const std::filesystem::path& script, std::vector<std::string> args) {
  return MinerProcess(script, std::move(args)).finish();
}

std::vector<std::string> dumped_texts(const std::string& out, std::string_view name) {
  const std::string prefix = std::string(name) + ": \"";
  std::vector<std::string> texts;
  std::istringstream lines(out);
  // The prefix ends with the opening quote, and the substring starts one character earlier to keep
  // it, since unquote() expects both quotes. For paymentC the prefix has 11 characters and the
  // text is cut from index 10.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(prefix)) texts.push_back(unquote(std::string_view(line).substr(prefix.size() - 1)));
  return texts;
}

std::vector<NoticeFields> read_notices(const std::filesystem::path& file) {
  std::vector<NoticeFields> notices;
  // A file that cannot be opened gives no notices, while a line that is not valid JSON throws.
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    NoticeFields fields;
    const nlohmann::json notice = nlohmann::json::parse(line);
    for (const auto& field : notice.at("fields"))
      fields.emplace_back(field.at(0).get<std::string>(), field.at(1).get<std::string>());
    notices.push_back(std::move(fields));
  }
  return notices;
}

int unused_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so bind lets the kernel choose a free one and getsockname writes it back
  // into this struct. The socket is closed before the return, so the port is not reserved for the
  // caller.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("cannot find a free port");
  close(fd);
  return ntohs(address.sin_port);
}

std::string describe(const MinerResult& result) {
  return "exit status " + std::to_string(result.status) + "\n--- stdout\n" + result.out + "--- stderr\n" + result.err;
}

}  // namespace e2e
