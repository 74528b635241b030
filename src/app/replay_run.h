#pragma once
// `farestage --headless --replay FILE`: a recorded attempt simulated again,
// as fast as the machine allows, on a fresh engine with the saves in memory.
// It says whether the level came to the same result and whether the bus's
// state matched the recording second by second, and names the first second
// where it did not. A replay made by another build says so and is played
// all the same.
//
// Exit codes: 0 the same result and hashes; 1 they differ; 2 the file cannot
// be read.

#include <cstdio>
#include <string>

#include "replay/replay.h"
#include "replay/replay_driver.h"

namespace fs::app {

struct ReplayOutcome {
  std::string error;  // the game could not start (data files)
  replay::ReplayCheck check;
};

// Plays the whole replay headless and returns what came of it.
[[nodiscard]] ReplayOutcome ReplayHeadless(const replay::Replay& recorded);

// The report's lines for a played replay.
[[nodiscard]] std::string DescribeCheck(const replay::Replay& recorded, const replay::ReplayCheck& check);

[[nodiscard]] int RunHeadlessReplay(const std::string& path, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace fs::app
