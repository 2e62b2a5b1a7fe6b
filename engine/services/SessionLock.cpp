/*
 * Ties an exclusive file lock to one open descriptor, whose closing gives the lock up. An fd_ of
 * -1 means nothing is held, and moving hands the descriptor over so that a single object closes
 * it. Only a lock held elsewhere is an error; other failures return an unheld lock.
 */
#include "engine/services/SessionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qf {

Result<SessionLock> SessionLock::acquire(const std::filesystem::path& storeFile) {
  std::filesystem::path file = storeFile.string() + ".lock";
  // There is no O_TRUNC, as the file may still hold the current holder's id. O_CLOEXEC keeps an
  // exec'd program from inheriting the descriptor and prolonging the lock.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return SessionLock(-1, std::move(file));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved now because pread and close may overwrite errno.
    const int err = errno;
    char holder[32] = {};
    const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
    ::close(fd);
    if (err != EWOULDBLOCK) return SessionLock(-1, std::move(file));  // no locks on this file system
    std::string who = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : std::string();
    while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
    return Error{storeFile.string() + " is in use by another session of the game" +
                 (who.empty() ? std::string() : " (process " + who + ")")};
  }
  // The holder's id, for a second session's message; a full disk only loses the id.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Truncating first matters: "99\n" written over "12345\n" would leave "99\n45\n".
  const bool recorded = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
  (void)recorded;
  return SessionLock(fd, std::move(file));
}

bool SessionLock::inPlace() const {
  struct stat held {}, there {};
  // fstat still describes the open file after its name is removed, while stat sees what the path
  // names now.
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::stat(file_.c_str(), &there) != 0) return false;
  return held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

SessionLock::SessionLock(SessionLock&& other) noexcept : fd_(other.fd_), file_(std::move(other.file_)) {
  other.fd_ = -1;
}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    file_ = std::move(other.file_);
    other.fd_ = -1;
  }
  return *this;
}

SessionLock::~SessionLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace qf
