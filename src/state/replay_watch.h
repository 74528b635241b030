#pragma once
// Watching a recorded attempt from inside the game: the window opens the
// replay viewer on the newest attempt of a level (an engine service slot,
// filled where attempts are kept and a window can show them). An empty slot
// has nothing to watch.

namespace fs {

class ReplayWatch {
 public:
  virtual ~ReplayWatch() = default;
  // The level has a recorded attempt to watch.
  [[nodiscard]] virtual bool HasReplay(int mode, int level) const = 0;
  // Opens the viewer on it; false when it could not be opened (or one is
  // still open).
  virtual bool Watch(int mode, int level) = 0;
};

}  // namespace fs
