#pragma once
// Value types of the physics world: handles, creation settings, events and ray hits.
// Nothing here includes Bullet, so the engine and the game can use these freely.

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/raycast.h"

namespace fs {

// Generational handles: a handle whose object was destroyed stays harmless, because its
// generation no longer matches the slot's. A default-constructed handle names nothing.
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const BodyId&) const = default;
  constexpr auto operator<=>(const BodyId&) const = default;
};

struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const ColliderId&) const = default;
  constexpr auto operator<=>(const ColliderId&) const = default;
};

struct Pose {
  Vec3 position;
  Quat rotation;
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// Layers are 0..31, the engine's own (SceneObject::Layer). Rays skip colliders on the
// engine's kIgnoreRaycastLayer unless a mask asks for it explicitly: the default mask is
// the engine's kDefaultRaycastLayers, "every layer but that one".
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct ColliderDesc {
  ShapeKind shape = ShapeKind::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
  float radius = 0.5f;                 // Sphere, Capsule
  float height = 2.0f;                 // Capsule: full height along local y, caps included
  // Mesh: triangles as index triples. Static and trigger meshes keep their exact
  // triangles; a mesh on a simulated body becomes the convex hull of its vertices.
  std::vector<Vec3> meshVertices;
  std::vector<uint32_t> meshIndices;
  Vec3 center;  // shape offset in the collider's own frame
  bool isTrigger = false;
  bool enabled = true;
  int layer = 0;
  float friction = 0.6f;
  float restitution = 0.0f;
  uint64_t userData = 0;
};

// Bits of BodyDesc::frozenAxes and PhysicsWorld::SetFrozenAxes, world axes. The layout
// matches the engine's body constraint bits, so a binding passes them straight through.
namespace freeze {
inline constexpr uint8_t kPositionX = 1 << 0;
inline constexpr uint8_t kPositionY = 1 << 1;
inline constexpr uint8_t kPositionZ = 1 << 2;
inline constexpr uint8_t kRotationX = 1 << 3;
inline constexpr uint8_t kRotationY = 1 << 4;
inline constexpr uint8_t kRotationZ = 1 << 5;
inline constexpr uint8_t kPosition = kPositionX | kPositionY | kPositionZ;
inline constexpr uint8_t kRotation = kRotationX | kRotationY | kRotationZ;
inline constexpr uint8_t kAll = kPosition | kRotation;
}  // namespace freeze

struct BodyDesc {
  Vec3 position;
  Quat rotation;
  float mass = 1.0f;
  // Centre of mass in the body's own frame; a vehicle puts it low for stability.
  Vec3 centerOfMass;
  bool kinematic = false;
  bool useGravity = true;
  uint8_t frozenAxes = 0;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  uint64_t userData = 0;
  // False for a body no static trigger zone needs to hear of (the town's passing
  // traffic): Bullet never pairs it with those zones, where a zone over the whole
  // level would otherwise hold a pair with every such body, looked at every step.
  // It still meets bodies, static solids and the triggers bodies carry.
  bool entersStaticZones = true;
};

enum class TriggerPhase { Enter, Exit };

struct TriggerEvent {
  TriggerPhase phase = TriggerPhase::Enter;
  ColliderId trigger;  // the zone
  ColliderId other;    // the collider that came in or went out
  BodyId otherBody;    // the body carrying `other`, null for a static collider
};

// A solid collider began touching another: raised once per new touch, for pairs in which
// at least one side is a simulated (non-kinematic) body.
struct ContactEvent {
  ColliderId a;
  ColliderId b;
  BodyId bodyA;
  BodyId bodyB;
  Vec3 point;
  Vec3 normal;  // on b, pointing from b towards a
  float relativeSpeedMps = 0.0f;
};

// The world's own hit, in handles; the engine binding turns it into fs::RayHit.
struct PhysicsRayHit {
  ColliderId collider;
  BodyId body;
  Vec3 point;
  Vec3 normal;
  float distance = 0.0f;
};

// Receiver of DispatchEvents. The engine's binding turns these into behaviour callbacks.
class PhysicsEventListener {
public:
  virtual ~PhysicsEventListener() = default;
  virtual void OnTrigger(const TriggerEvent& event) = 0;
  virtual void OnContact(const ContactEvent& event) = 0;
};

// Wall time spent in the last Step, split between Bullet and this adapter; filled only
// when a profiling clock is injected (benchmarks).
struct StepProfile {
  double bulletSeconds = 0.0;    // Bullet's stepSimulation
  double adapterSeconds = 0.0;   // our work around it in Step: syncing and event collection
  double dispatchSeconds = 0.0;  // the last DispatchEvents
};

}  // namespace fs
