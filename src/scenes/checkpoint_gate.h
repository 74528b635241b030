#pragma once
// How a checkpoint looks on the road: a gate the bus drives through, not a
// box standing in the lane.

#include "platform/engine/engine.h"
#include "scenes/level_data.h"

namespace scenes::play {

// Draws the gate of the checkpoint zone `zone` (built from `box`) as its
// child "Ring": a faint band painted on the road over the zone's footprint
// with a brighter line at its entry and exit, a post at each side and a
// thin bar across their tops, all as tall and wide as the zone. Drawn only:
// the zone's trigger is untouched, and hiding the zone hides the gate.
fs::SceneObject MarkCheckpoint(fs::Engine& engine, fs::SceneObject zone, const Box& box);

}  // namespace scenes::play
