#include "scenes/end_cutscene_bus.h"

namespace scenes::play {

void EndCutsceneBus::OnEnable() {
  for (size_t i = 0; i < buses.size() && i < copies.size(); ++i) {
    fs::SceneObject bus = buses[i];
    // The chosen bus is the one the countdown showed; the others stay hidden
    // for the whole level.
    const bool driven = bus.IsAlive() && bus.ActiveSelf();
    if (driven) copies[i].SetPositionAndRotation(bus.Position(), bus.Rotation());
    copies[i].SetActive(driven);
  }
}

}  // namespace scenes::play
