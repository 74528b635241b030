#pragma once
// The reversing camera on a drivable bus: a camera at the top of its back,
// looking down behind it, drawn as an inset at the top left of the window,
// and guide lines on the ground behind the bumper (its width, and bars at
// 1, 2 and 3 m) that only that camera draws. RearView_VX shows both while
// the bus backs up.

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace scenes::play {

void AddRearView(fs::Engine& engine, fs::SceneObject bus, const fs::VehicleTuning& tuning);

}  // namespace scenes::play
