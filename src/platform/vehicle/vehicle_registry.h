#pragma once
// The vehicles of a scene and which one the player drives now.
//
// Vehicles are registered by whoever creates them and removed before they die; the
// registry holds no ownership, and a handle to a removed vehicle yields nothing, so the
// game can keep a handle to "the player's vehicle" across frames safely.

#include <cstdint>
#include <vector>

#include "platform/vehicle/vehicle.h"

namespace fs {

struct VehicleHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const VehicleHandle&) const = default;
};

class VehicleRegistry {
public:
  VehicleHandle Add(Vehicle& vehicle);
  // Also clears the current player vehicle if it was this one.
  void Remove(VehicleHandle handle);
  Vehicle* Get(VehicleHandle handle) const;

  void SetCurrent(VehicleHandle handle) { m_current = handle; }
  VehicleHandle CurrentHandle() const { return Get(m_current) ? m_current : VehicleHandle{}; }
  // The player's vehicle, or null when none is set or it is gone.
  Vehicle* Current() const { return Get(m_current); }

private:
  struct Slot {
    Vehicle* vehicle = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_free;
  VehicleHandle m_current;
};

}  // namespace fs
