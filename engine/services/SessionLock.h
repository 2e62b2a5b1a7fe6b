#pragma once
// SessionLock: one running session per store file.
//
// Two copies of the game on one store would each play from the values they read at start and
// overwrite the other's progress with every save. The lock is an advisory lock (flock) on a small
// file beside the store ("<store>.lock"), held for the lock object's lifetime; the system drops
// it when the process ends in any way, a kill included, so a crash never leaves the store locked.
// The file holds the process id of the holder, for the message a second session shows.

#include <filesystem>
#include <string>

#include "engine/core/Result.h"

namespace qf {

class SessionLock {
 public:
  /// Takes the lock of the store `storeFile`. Fails, with a message that names the store and the
  /// process holding it, only when another session holds it. When no lock file can be made (a
  /// read-only or missing folder) the lock returned is not held (`held()` false): such a folder
  /// cannot take a store's writes either.
  [[nodiscard]] static Result<SessionLock> acquire(const std::filesystem::path& storeFile);

  SessionLock(SessionLock&& other) noexcept;
  SessionLock& operator=(SessionLock&& other) noexcept;
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;
  /// Releases the lock (the lock file stays, for the next session).
  ~SessionLock();

  /// True when this object holds the lock.
  [[nodiscard]] bool held() const { return fd_ >= 0; }
  /// True while the lock file at its path is the one held (false once it was removed, with its
  /// folder say, when a new session could take a new lock there).
  [[nodiscard]] bool inPlace() const;
  /// The lock file ("<store>.lock").
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  SessionLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  int fd_ = -1;
  std::filesystem::path file_;
};

}  // namespace qf
