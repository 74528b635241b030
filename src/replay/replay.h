#pragma once
// A recorded level attempt: what drove it, frame by frame and step by step,
// and what came of it. Plain data; replay_file.h reads and writes it.
//
// The timeline starts when the level scene is built. Frame 1 is the first
// frame after that; the fixed steps are those in which the player's bus took
// an input (one entry of `inputs` each, in order).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_input.h"
#include "state/level_log.h"

namespace fs::replay {

// Driving inputs are kept, and applied, in steps of 1/128: a recorded run
// drives with exactly what its file holds.
inline constexpr float kInputSteps = 128.0f;
// A hash of the bus's state after every this many steps (one second).
inline constexpr uint32_t kStepsPerHash = 60;
// A pose of the bus every this many steps, for the ghost.
inline constexpr uint32_t kStepsPerPose = 6;

enum class Outcome : uint8_t { Left = 0, Won = 1, Failed = 2 };

struct Command {
  uint32_t frame = 0;  // from 1
  FramePass pass = FramePass::Poll;  // BetweenFrames: before the frame starts
  LevelCommand command = LevelCommand::StoryLine;
  bool operator==(const Command&) const = default;
};

struct ScaleChange {
  uint32_t frame = 0;  // the scale from this frame on
  double scale = 1;
  bool operator==(const ScaleChange&) const = default;
};

struct Pose {
  Vec3 position;
  Quat rotation;
};

struct Replay {
  std::string buildId;
  uint64_t seed = 1;
  int mode = 0, level = 0, bus = 0;
  TimeState start;
  // Each frame's step of the clock, in seconds.
  std::vector<double> frameSeconds;
  std::vector<ScaleChange> scales;
  std::vector<Command> commands;
  std::vector<VehicleInput> inputs;
  std::vector<uint32_t> hashes;  // hashes[k]: after (k + 1) * kStepsPerHash steps
  std::vector<Pose> poses;       // poses[k]: before step k * kStepsPerPose
  Outcome outcome = Outcome::Left;
  uint32_t resultFrame = 0;      // the frame in which the result came (0: none)
  std::optional<float> clockSeconds;

  // The time a win is ranked by: the level clock's, or the seconds driven.
  [[nodiscard]] double RankSeconds() const {
    return clockSeconds ? double(*clockSeconds) : double(inputs.size()) / 60.0;
  }
};

// The input as a replay keeps it: each axis on the 1/128 grid, in range.
[[nodiscard]] VehicleInput Quantize(const VehicleInput& input);

[[nodiscard]] const char* OutcomeName(Outcome outcome);

// This build's identity: the version and, when built from a git checkout,
// its commit.
[[nodiscard]] std::string BuildIdentity();

}  // namespace fs::replay
