#pragma once
// VehicleLink: ties a bus's scene object to its vehicle in the vehicle
// package. Whoever makes the bus's vehicle (the scene builder, with the
// physics binding) registers it in the engine's fs::VehicleRegistry service
// and puts this component, holding the handle, on the bus object.
//
// Implements: finding the vehicle of a bus object, and the bus object of the
// registry's current player vehicle. Does not implement: creating vehicles or
// stepping them. With no registry service (small fixture scenes) or no link,
// a bus has no vehicle and the calls that would reach it are skipped.

#include <vector>

#include "platform/engine/component.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_registry.h"

class VehicleLink : public fs::Component {
 public:
  std::string_view TypeName() const override { return "VehicleLink"; }
  fs::VehicleHandle handle;
};

// The vehicle of this bus object, or nullptr.
fs::Vehicle* LinkedVehicle(fs::SceneObject bus);

// The bus among `buses` that the registry names as the current player
// vehicle; a dead handle when there is no registry, no current vehicle, or no
// bus linked to it.
fs::SceneObject CurrentPlayerBus(const std::vector<fs::SceneObject>& buses);
