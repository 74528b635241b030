#pragma once
// Where a cutscene or intro camera of a level can stand and see its target:
// the level data gives each shot a position and a point to look at, but the
// houses and other scenery of the level may stand between them, or around
// the camera itself. ClearShot keeps a clear shot as it is and otherwise
// swings the camera round its target (same distance, a little higher if it
// must) until nothing of the level's scenery is in the way.

#include "scenes/level_data.h"

namespace scenes {

// The line from the camera to 1 m short of its target meets no scenery box
// and the camera stands in none.
[[nodiscard]] bool ShotIsClear(const Level& level, const CameraShot& shot);
// The shot itself when clear; otherwise the first clear one round the
// target, or the original when none is found.
[[nodiscard]] CameraShot ClearShot(const Level& level, const CameraShot& shot);

}  // namespace scenes
