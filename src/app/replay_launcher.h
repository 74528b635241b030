#pragma once
// Opens the replay viewer from the game: `farestage --replay FILE` started
// as a program of its own (this very program, with the same environment),
// in a window beside the game's, on the newest attempt of the level kept in
// the store. No shell is involved: the file's path is one argument.
//
// One viewer at a time: while the last one started is still open, Watch
// starts no other. Children that have ended are reaped on the next Watch
// and when the launcher ends (one still open is left to run).
// Main thread only.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "replay/replay_store.h"
#include "state/replay_watch.h"

namespace fs::app {

class ReplayLauncher final : public ReplayWatch {
 public:
  // program: the game's own binary (empty: this process's).
  ReplayLauncher(replay::ReplayStore store, std::filesystem::path program = {});
  ~ReplayLauncher() override;
  ReplayLauncher(const ReplayLauncher&) = delete;
  ReplayLauncher& operator=(const ReplayLauncher&) = delete;

  [[nodiscard]] bool HasReplay(int mode, int level) const override;
  bool Watch(int mode, int level) override;

  // Waits for the viewer last started to end (tests); false when none ran.
  bool WaitForViewer();

 private:
  bool ViewerOpen();

  replay::ReplayStore m_store;
  std::filesystem::path m_program;
  pid_t m_child = -1;
};

}  // namespace fs::app
