/*
 * Takes a non-blocking exclusive lock on a file beside the prefs and ties it to an object whose
 * destructor closes the descriptor.
 */
#include "platform/prefs/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace fs {

SaveLock::Result SaveLock::Acquire(const std::string& prefsPath) {
  Result result;
  const std::string path = prefsPath + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // An object holding -1 guards nothing, yet Ok() is true because the message stays empty.
    result.lock.reset(new SaveLock(-1));
    return result;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      result.message = "the saves in " + prefsPath + " are in use by another running game; close it first";
      return result;
    }
    // A file system without locks: play on unguarded rather than not at all.
    result.lock.reset(new SaveLock(-1));
    return result;
  }
  result.lock.reset(new SaveLock(fd));
  return result;
}

SaveLock::~SaveLock() {
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace fs
