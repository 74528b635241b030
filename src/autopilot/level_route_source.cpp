/*
 * Turns the stored mode and level number into a route request, reading both afresh on each call so
 * that one source follows later level choices.
 */
#include "autopilot/level_route_source.h"

#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace fs {

AutopilotRouteSource LevelRouteFromPrefs(const scenes::GameData& data) {
  return [&data](Engine& engine) -> std::optional<AutopilotRouteRequest> {
    const int mode = engine.Prefs().GetInt(prefs::kCurrentModeQZ);
    // Any other mode leaves the set null, which the check below turns into no route.
    const scenes::LevelSet* set = mode == prefs::kModeCity       ? &data.city
                                  : mode == prefs::kModeParking  ? &data.parking
                                  : mode == prefs::kModeImpossible ? &data.impossible
                                                                   : nullptr;
    const int number = engine.Prefs().GetInt(prefs::kSelectedLevel);
    // Out-of-range stored numbers find no level rather than read past the list.
    if (!set || number < 1 || number > static_cast<int>(set->levels.size())) return std::nullopt;
    // Stored numbers start at 1, so 1 picks index 0 and size() the last level.
    const scenes::Level* level = &set->levels[static_cast<size_t>(number - 1)];
    // The identity matrix keeps waypoints at their level coordinates.
    return AutopilotRouteRequest{level->route, Mat4::Identity(),
                              mode == prefs::kModeParking ? kParkingBusScale : 1.0f};
  };
}

}  // namespace fs
