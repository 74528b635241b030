#pragma once
// What a material is made of, for the renderer's detail that a flat colour
// cannot show (grain of asphalt, courses of brick, tufts of grass). Shared by
// the engine's materials and the renderer; the colour stays the material's.

#include <cstdint>

namespace fs {

enum class SurfaceKind : std::uint8_t {
  Plain,    // the colour alone
  Asphalt,  // fine grain and worn patches, seen from above
  Brick,    // courses of bricks with mortar on walls; plain on roofs
  Grass,    // patches of lighter and darker green
  // A soft dark patch on the ground under a vehicle or a person, on a Plane:
  // its colour's alpha is the darkness at the middle, fading to nothing at
  // the plane's edges. Drawn only where no shadow map is.
  ContactShadow,
  Count
};

}  // namespace fs
