#pragma once
// The route source the app gives the autopilot: the level the prefs store
// names ("CurrentModeQZ", "SelectedLevel"), as the play scene builds it, with
// the bus scaled down in parking mode. Asked when a new bus appears, so every
// load of the play scene drives its own level. The engine must have a prefs
// store; `data` must outlive the source.

#include "autopilot/autopilot.h"
#include "scenes/data_loader.h"

namespace fs {

// The drawn size of the buses in parking mode.
inline constexpr float kParkingBusScale = 0.76f;

AutopilotRouteSource LevelRouteFromPrefs(const scenes::GameData& data);

}  // namespace fs
