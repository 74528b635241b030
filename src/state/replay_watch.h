#pragma once
// Watching a recorded attempt from inside the game: the window opens the
// replay viewer on a level's newest attempt or its best win (an engine
// service slot, filled where attempts are kept and a window can show them).
// An empty slot has nothing to watch.
//
// The viewer runs beside the game, so the screens that open it ask each
// frame whether it is still open and whether it failed, and say so: the
// player may not see a window that opened behind the game's.

#include <string>

namespace fs {

enum class ReplayKind { LastAttempt, BestWin };

class ReplayWatch {
 public:
  virtual ~ReplayWatch() = default;
  // The level has such a recorded attempt to watch.
  [[nodiscard]] virtual bool HasReplay(int mode, int level, ReplayKind kind) const = 0;
  // Opens the viewer on it; false when it could not be opened (Problem()
  // says why) or one is still open (nothing more is started).
  virtual bool Watch(int mode, int level, ReplayKind kind) = 0;
  // The viewer last opened is still running.
  [[nodiscard]] virtual bool ViewerOpen() const = 0;
  // Why the viewer last asked for did not start or stopped on an error, in
  // a few words for the screen; empty when it did not fail. The next Watch
  // that starts one clears it.
  [[nodiscard]] virtual const std::string& Problem() const = 0;
};

}  // namespace fs
