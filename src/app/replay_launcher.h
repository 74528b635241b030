#pragma once
// Opens the replay viewer from the game: `farestage --replay FILE` started
// as a program of its own (this very program, with the same environment),
// in a window beside the game's, on the level's newest attempt or best win
// kept in the store. No shell is involved: the file's path is one argument,
// and the viewer inherits no open file of the game's but its standard
// output and a pipe in place of its standard error.
//
// One viewer at a time: while the last one started is still open, Watch
// starts no other. Poll, once a frame, notices a viewer that has ended,
// reaps it and keeps what went wrong when it stopped on an error (the last
// line it wrote, which is also passed on to the game's standard error). The
// viewer goes with the game: the launcher's end asks one still open to
// close and, if it does not within a moment, ends it (it keeps nothing, so
// nothing is lost), leaving no zombie.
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

  [[nodiscard]] bool HasReplay(int mode, int level, ReplayKind kind) const override;
  bool Watch(int mode, int level, ReplayKind kind) override;
  [[nodiscard]] bool ViewerOpen() const override { return m_child > 0; }
  [[nodiscard]] const std::string& Problem() const override { return m_problem; }

  void Poll();

  // Waits for the viewer last started to end by itself (tests); false when
  // none was open.
  bool WaitForViewer();
  // The viewer's process while it is open (tests), else -1.
  [[nodiscard]] pid_t ViewerProcess() const { return m_child; }

 private:
  [[nodiscard]] std::filesystem::path PathOf(int mode, int level, ReplayKind kind) const;
  // Reads what the viewer wrote so far without waiting.
  void DrainOutput();
  // The viewer has ended with `status` (from waitpid).
  void Ended(int status);
  void CloseOutput();

  replay::ReplayStore m_store;
  std::filesystem::path m_program;
  pid_t m_child = -1;
  int m_output = -1;  // the read end of the viewer's standard error
  std::string m_partialLine;
  std::string m_lastLine;
  std::string m_problem;
};

}  // namespace fs::app
