#include "autopilot/level_route_source.h"

#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace fs {

AutopilotRouteSource LevelRouteFromPrefs(const scenes::GameData& data) {
  return [&data](Engine& engine) -> std::optional<AutopilotRouteSpec> {
    const int mode = engine.Prefs().GetInt(prefs::kCurrentModeQZ);
    const scenes::LevelSet* set = data.ForMode(mode);
    // Out-of-range numbers find no level (Find never reads past the list).
    const scenes::Level* level = set ? set->Find(engine.Prefs().GetInt(prefs::kSelectedLevel)) : nullptr;
    if (!level) return std::nullopt;
    return AutopilotRouteSpec{level->route, Mat4::Identity(),
                              mode == prefs::kModeParking ? kParkingBusScale : 1.0f};
  };
}

}  // namespace fs
