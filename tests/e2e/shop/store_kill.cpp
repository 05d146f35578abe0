/*
 * Steps a traced child from one system call stop to the next and works out, from the writes and
 * syncs on its database and log, how far its saves have come. kill_at runs that loop; the helpers
 * classify calls, resolve descriptors and copy written bytes out of the child. A Watchdog thread
 * bounds the loop's blocking waits by killing the child. Once the child is reaped, its wait status
 * goes to the MinerProcess, which must not wait for that pid again.
 */
#include "store_kill.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace e2e {

namespace {

bool is_write(std::uint64_t nr) {
  return nr == SYS_write || nr == SYS_pwrite64 || nr == SYS_writev || nr == SYS_pwritev || nr == SYS_pwritev2;
}
bool is_sync(std::uint64_t nr) { return nr == SYS_fsync || nr == SYS_fdatasync; }

// An unreadable link gives an empty string, which matches neither store path, so the caller
// ignores that call.
std::string fd_path(pid_t pid, std::uint64_t fd) {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
  return ec ? std::string() : path.string();
}

// The bytes a write(2) or pwrite64(2) passes, at most 1 MiB of them.
std::string written_bytes(pid_t pid, std::uint64_t address, std::uint64_t length) {
  std::string bytes(std::min<std::uint64_t>(length, 1 << 20), '\0');
  iovec local{bytes.data(), bytes.size()};
  // NOLINTNEXTLINE(performance-no-int-to-ptr): an address in the child's memory
  iovec remote{reinterpret_cast<void*>(address), bytes.size()};
  // A short read keeps the part that was copied, and a failed one (-1) leaves an empty string, in
  // which no record is found.
  const ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

// Kills the process if the tracer has not finished by the deadline.
class Watchdog {
 public:
  Watchdog(pid_t pid, std::chrono::milliseconds timeout)
      : thread_([this, pid, timeout] {
          std::unique_lock lock(mutex_);
          // False only when the time ran out with done_ still unset. The lock is held again by
          // then and stays held through the kill, so a tracer that sees the death and asks fired()
          // gets true.
          if (!done_cv_.wait_for(lock, timeout, [this] { return done_; })) {
            fired_ = true;
            kill(pid, SIGKILL);
          }
        }) {}
  ~Watchdog() {
    {
      // Setting the flag under the lock keeps the thread from missing it between its check and its
      // sleep; the join then keeps the thread from outliving the members it uses.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  bool fired_ = false;
  // Declared last so that the mutex, the condition variable and both flags exist before the thread
  // starts using them.
  std::thread thread_;
};

}  // namespace

KillOutcome kill_at(MinerProcess& process, const std::filesystem::path& store, const std::string& product,
                    KillPoint point, std::chrono::milliseconds timeout) {
  const pid_t pid = process.pid();
  // The links under /proc name absolute paths with symlinks resolved, so the store must have the
  // same form to compare equal. The weak variant also accepts a store that does not exist yet.
  const std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(store));
  const std::string database = absolute.string();
  const std::string log = database + "-wal";
  const std::string record = "\t" + product;

  KillOutcome outcome;
  Watchdog watchdog(pid, timeout);
  int status = 0;
  // The stop at the exec; from then on every system call of the main thread stops twice.
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    process.ended(status);
    // A child that was refused tracing exits with this code before its exec, so its exit arrives
    // here in place of the first stop.
    outcome.tracing_refused = WIFEXITED(status) && WEXITSTATUS(status) == MinerProcess::kTracingRefused;
    outcome.trace = "the process did not stop at its start";
    return outcome;
  }
  // TRACESYSGOOD marks system call stops as SIGTRAP | 0x80 (5 | 128 = 133), which tells them from
  // a plain SIGTRAP. EXITKILL ends the child if the tracer dies first.
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);

  bool record_written = false;  // in the transaction now being written
  bool record_synced = false;   // the record's transaction is durable
  bool next_written = false;    // the transaction after it has begun
  // Kept from the entry stop because the exit stop reports only the result, not the call's number
  // or arguments.
  std::uint64_t entry_nr = 0;
  std::uint64_t entry_fd = 0;
  int signal_to_pass = 0;

  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, signal_to_pass);
    signal_to_pass = 0;
    if (waitpid(pid, &status, 0) != pid) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // Any other signal was meant for the child and is delivered at the next resume; dropping it
      // would change how the child behaves. A plain SIGTRAP is swallowed.
      signal_to_pass = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): ptrace takes the buffer's size in its address argument
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0) continue;

    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      entry_nr = info.entry.nr;
      entry_fd = info.entry.args[0];
      if (!is_write(entry_nr) && !is_sync(entry_nr)) continue;
      const std::string path = fd_path(pid, entry_fd);
      if (path != log && path != database) continue;
      if (is_write(entry_nr)) {
        if (record_synced && point == KillPoint::BeforeTheGrantsSave) {
          outcome.trace += "killed at a write to " + path + "\n";
          kill(pid, SIGKILL);
          outcome.killed_at_point = true;
          // Reaps the child so that status holds its death by signal 9, which finish() later
          // reports as 128 + 9 = 137.
          waitpid(pid, &status, 0);
          break;
        }
        if (record_synced) next_written = true;
        // The vector calls pass an array of iovecs here rather than the data, so they count as
        // writes but are not searched for the record.
        if ((entry_nr == SYS_write || entry_nr == SYS_pwrite64) &&
            written_bytes(pid, info.entry.args[1], info.entry.args[2]).find(record) != std::string::npos)
          record_written = true;
      }
    } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && is_sync(entry_nr) && fd_path(pid, entry_fd) == log &&
               info.exit.rval == 0) {
      // For coins_5: a write holding the tab and "coins_5" sets record_written, the next
      // successful log sync sets record_synced, a later write sets next_written, and the log sync
      // after that ends here. A failed sync moves nothing forward.
      if (next_written) {
        outcome.trace += "killed when the sync of the next transaction returned\n";
        kill(pid, SIGKILL);
        outcome.killed_at_point = true;
        waitpid(pid, &status, 0);
        break;
      }
      if (record_written && !record_synced) {
        outcome.trace += "the record's transaction is synced\n";
        record_synced = true;
      }
    }
  }
  if (watchdog.fired()) {
    outcome.killed_at_point = false;
    outcome.trace += "timed out\n";
  }
  process.ended(status);
  return outcome;
}

}  // namespace e2e
