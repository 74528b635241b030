#include "level/vehicle_link.h"

#include "platform/engine/engine.h"

namespace {

fs::VehicleRegistry* RegistryOf(fs::SceneObject object) {
  fs::Engine* engine = object.GetEngine();
  return object.IsAlive() && engine ? engine->Service<fs::VehicleRegistry>() : nullptr;
}

}  // namespace

fs::Vehicle* LinkedVehicle(fs::SceneObject bus) {
  fs::VehicleRegistry* registry = RegistryOf(bus);
  if (!registry) return nullptr;
  const VehicleLink* link = bus.GetComponent<VehicleLink>();
  return link ? registry->Get(link->handle) : nullptr;
}

fs::SceneObject CurrentPlayerBus(const std::vector<fs::SceneObject>& buses) {
  for (const fs::SceneObject& bus : buses) {
    fs::VehicleRegistry* registry = RegistryOf(bus);
    if (!registry) continue;
    fs::VehicleHandle current = registry->CurrentHandle();
    if (current.IsNull()) return {};
    const VehicleLink* link = bus.GetComponent<VehicleLink>();
    if (link && link->handle == current) return bus;
  }
  return {};
}
