/*
 * Keeps vehicles in numbered slots that are used again after a removal. Remove and Current look
 * handles up through Get, which compares generations, so an outdated handle finds nothing.
 */
#include "platform/vehicle/vehicle_registry.h"

namespace fs {

VehicleHandle VehicleRegistry::Add(Vehicle& vehicle) {
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  Slot& slot = m_slots[index];
  slot.vehicle = &vehicle;
  // Counted up before the handle is made, so 0 stays the null handle. Slot 0 used twice gives {0,
  // 1}, then {0, 2}.
  ++slot.generation;
  return {index, slot.generation};
}

void VehicleRegistry::Remove(VehicleHandle handle) {
  if (!Get(handle)) return;
  m_slots[handle.index].vehicle = nullptr;
  m_free.push_back(handle.index);
  if (m_current == handle) m_current = {};
}

Vehicle* VehicleRegistry::Get(VehicleHandle handle) const {
  if (handle.IsNull() || handle.index >= m_slots.size()) return nullptr;
  const Slot& slot = m_slots[handle.index];
  return slot.generation == handle.generation ? slot.vehicle : nullptr;
}

}  // namespace fs
