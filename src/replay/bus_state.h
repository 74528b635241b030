#pragma once
// What a replay checks and what a ghost follows: the player's bus as the
// engine's vehicle registry names it.

#include <cstdint>
#include <optional>

#include "platform/engine/engine.h"
#include "replay/replay.h"

namespace fs::replay {

// A short hash of the bus's state: its pose and velocities to the bit, and
// the level's count of cones hit, checkpoints passed and the clock. 0 when
// there is no bus.
[[nodiscard]] uint32_t HashBusState(Engine& engine);
[[nodiscard]] std::optional<Pose> BusPose(Engine& engine);

}  // namespace fs::replay
