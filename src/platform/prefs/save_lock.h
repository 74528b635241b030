#pragma once
// Keeps a second game off the same saves: an exclusive flock on
// "<prefs file>.lock", held for as long as the object lives and let go by the
// system when the process ends, however it ends. Two games writing one store
// would each overwrite the other's coins and levels.
//
// The lock file is never inherited by programs the game starts (the page
// opener), so a browser left open cannot hold the saves.

#include <memory>
#include <string>

namespace fs {

class SaveLock {
 public:
  struct [[nodiscard]] Result {
    // Null when another process holds the saves.
    std::unique_ptr<SaveLock> lock;
    // Why the saves are not ours, in one line; empty when they are. A lock
    // file that cannot be made at all (a read-only folder) does not stop the
    // game: the store then fails to open and says so itself.
    std::string message;
    [[nodiscard]] bool Ok() const { return message.empty(); }
  };

  static Result Acquire(const std::string& prefsPath);

  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock();

 private:
  explicit SaveLock(int fd) : m_fd(fd) {}
  int m_fd = -1;
};

}  // namespace fs
