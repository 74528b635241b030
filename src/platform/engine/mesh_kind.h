#pragma once
// The shapes the renderer can draw, shared by the engine's mesh renderers and
// the renderer itself.

#include <cstdint>

namespace fs {

// Unit-sized shapes generated in code, centred on the origin unless noted.
// Scenes compose buses, people, trees and props from them by scale and pose.
enum class MeshKind : std::uint8_t {
  Box,       // 1 x 1 x 1
  Plane,     // 1 x 1 in x/z at y = 0, facing +y (ground, roads, markings)
  Cylinder,  // diameter 1, height 1 along y
  Sphere,    // diameter 1
  Cone,      // base diameter 1 at y = -0.5, apex at y = +0.5
  Wheel,     // diameter 1, width 1 along x (the axle), with a rim ring
  Ramp,      // wedge 1 x 1 x 1, rising from y = -0.5 at z = -0.5 to y = +0.5 at z = +0.5
  Count
};

}  // namespace fs
