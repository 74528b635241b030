/*
 * Finds the vehicle behind a bus object and the bus behind the current vehicle, preferring a
 * VehicleDrive on the bus to the handle in its VehicleLink.
 */
#include "level/vehicle_link.h"

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_drive.h"

namespace {

fs::VehicleRegistry* RegistryOf(fs::SceneObject object) {
  fs::Engine* engine = object.GetEngine();
  return object.IsAlive() && engine ? engine->Service<fs::VehicleRegistry>() : nullptr;
}

// The handle of a bus's vehicle: its VehicleDrive when it drives on the
// physics binding, else an explicit link.
fs::VehicleHandle HandleOf(fs::SceneObject bus) {
  if (const auto* drive = bus.GetComponent<fs::VehicleDrive>()) return drive->Handle();
  const VehicleLink* link = bus.GetComponent<VehicleLink>();
  return link ? link->handle : fs::VehicleHandle{};
}

}  // namespace

fs::Vehicle* LinkedVehicle(fs::SceneObject bus) {
  if (auto* drive = bus.GetComponent<fs::VehicleDrive>()) return drive;
  fs::VehicleRegistry* registry = RegistryOf(bus);
  if (!registry) return nullptr;
  const VehicleLink* link = bus.GetComponent<VehicleLink>();
  return link ? registry->Get(link->handle) : nullptr;
}

fs::SceneObject CurrentPlayerBus(const std::vector<fs::SceneObject>& buses) {
  for (const fs::SceneObject& bus : buses) {
    // Looked up per bus, since the list carries no engine; a dead entry is skipped and the search
    // goes on.
    fs::VehicleRegistry* registry = RegistryOf(bus);
    if (!registry) continue;
    fs::VehicleHandle current = registry->CurrentHandle();
    // Must come before the comparison: HandleOf gives an unlinked bus an empty handle, which a
    // null current handle could match.
    if (current.IsNull()) return {};
    if (HandleOf(bus) == current) return bus;
  }
  return {};
}
