#pragma once
// A stand-in for the game's replay launcher: it opens no viewer, keeps what
// was asked for, and fails the next Watch with `nextProblem` when set. Tests
// say which levels have a replay.

#include <string>
#include <utility>
#include <vector>

#include "state/replay_watch.h"

namespace fs::test {

struct RecordingReplayWatch : ReplayWatch {
  bool open = false;
  std::string problem;
  std::string nextProblem;  // the next Watch fails with it
  std::vector<std::pair<int, int>> watched;
  bool Watch(int mode, int level, ReplayKind) override {
    watched.push_back({mode, level});
    problem = nextProblem;
    open = problem.empty();
    return open;
  }
  bool ViewerOpen() const override { return open; }
  const std::string& Problem() const override { return problem; }
};

}  // namespace fs::test
