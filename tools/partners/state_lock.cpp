/*
 * Takes an exclusive flock() by trying without blocking and sleeping between tries, so that the
 * wait can end. The constructor either returns holding the lock or throws.
 */
#include "state_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "log_text.h"

namespace partners {

StateLock::StateLock(const std::filesystem::path& state_dir, std::chrono::milliseconds patience) {
  const std::filesystem::path file = state_dir / "partners.lock";
  // O_NOFOLLOW refuses a lock file that is a symbolic link. O_CLOEXEC keeps a program started from
  // here from inheriting the descriptor, and the lock with it.
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open the lock file " + file.string());
  const auto give_up = std::chrono::steady_clock::now() + patience;
  bool said = false;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // A constructor that throws gets no destructor call, so the descriptor must be closed by
      // hand.
      close(fd_);
      throw std::runtime_error("cannot lock " + file.string());
    }
    // Checked after a failed try, so even a patience of 0 tries once.
    if (std::chrono::steady_clock::now() >= give_up) {
      close(fd_);
      throw StateFolderBusy("the state folder " + state_dir.string() +
                            " is busy: another qzt-partners has been making its certificates there for " +
                            std::to_string(patience.count() / 1000) + " s; try again");
    }
    if (!said) log_line("waiting for the state folder " + state_dir.string() + ": another qzt-partners is using it");
    said = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

StateLock::~StateLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace partners
