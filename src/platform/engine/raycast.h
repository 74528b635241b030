#pragma once
// Ray casts into the physics world, as game code asks for them. The engine
// only names the interface; the physics binding implements it and sets it as
// the service `Engine::Service<RayCaster>()`. Without that service there is
// nothing to hit, and callers treat that as a miss.

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"

namespace fs {

class Collider;

// Objects on this layer are never hit by a ray cast with the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
// Every layer except kIgnoreRaycastLayer: what a ray cast with no layer of
// its own in mind should pass.
inline constexpr uint32_t kDefaultRaycastLayers = ~(uint32_t(1) << kIgnoreRaycastLayer);
// An unlimited ray.
inline constexpr float kInfiniteRayDistance = std::numeric_limits<float>::infinity();

struct RayHit {
  // Valid for the frame of the cast only; keep `object` beyond that.
  Collider* collider = nullptr;
  // The object of the physics body the collider moves with, or the
  // collider's own object when it has no body: a bus made of several
  // colliders answers with the bus.
  SceneObject object;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

class RayCaster {
 public:
  virtual ~RayCaster() = default;
  // The nearest hit along `direction` (need not be normalised) within
  // maxDistance, on the layers whose bits are set in layerMask. Whether
  // trigger colliders are hit follows the physics world's global setting.
  virtual std::optional<RayHit> Cast(Vec3 origin, Vec3 direction, float maxDistance,
                                     uint32_t layerMask) const = 0;
};

}  // namespace fs
