#pragma once
// Generational identifiers for scene objects and components. An id names a
// slot and the generation the slot had when the thing was made; once the
// thing is destroyed the slot's generation moves on, so stale ids are told
// apart from live ones without any dangling pointer.

#include <cstdint>
#include <functional>

namespace fs {

struct ObjectId {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  constexpr bool IsNull() const { return index == UINT32_MAX; }
  constexpr bool operator==(const ObjectId&) const = default;
};

}  // namespace fs

template <>
struct std::hash<fs::ObjectId> {
  size_t operator()(const fs::ObjectId& id) const noexcept {
    return std::hash<uint64_t>{}((uint64_t(id.generation) << 32) | id.index);
  }
};
