#pragma once
// Physics data on scene objects. The engine holds only the data; the physics
// system (a Bullet binding in the window and headless game, nothing in small
// fixture tests) takes the components in as they appear, hears of their
// changes through PhysicsChangeListener, and reports triggers and contacts
// back to Engine::DispatchTrigger and Engine::DispatchCollision.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace fs {

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

struct ColliderMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

// Hears, at once, of every change of a bound physics component that its
// system must act on: fields marked changed, enabled or shown state, body
// settings, velocity requests, and moves, scale or layer of its object or a
// parent. The record is the system's own, handed back with each call.
class PhysicsChangeListener {
 public:
  virtual void OnPhysicsChanged(Component& component, void* record) = 0;

 protected:
  ~PhysicsChangeListener() = default;
};

// What Collider and PhysicsBody share: the binding to their system.
class PhysicsComponent : public Component {
 public:
  // Used by the physics system: binds the component to its record there (null
  // unbinds). A bound component watches its object's transform.
  void Bind(PhysicsChangeListener* listener, void* record) {
    m_listener = listener;
    m_record = record;
    WatchTransform(listener != nullptr);
  }
  void* BoundRecord() const { return m_record; }

 protected:
  explicit PhysicsComponent(ComponentKind kind) : Component(kind) {}
  void Changed() {
    if (m_listener) m_listener->OnPhysicsChanged(*this, m_record);
  }
  void OnTransformChanged() override { Changed(); }

 private:
  PhysicsChangeListener* m_listener = nullptr;
  void* m_record = nullptr;
};

class Collider : public PhysicsComponent {
 public:
  Collider() : PhysicsComponent(ComponentKind::Collider) {}
  std::string_view TypeName() const override { return "Collider"; }

  ColliderShape shape = ColliderShape::Box;
  Vec3 center;                 // local offset
  Vec3 size{1, 1, 1};          // box: full size in local units
  float radius = 0.5f;         // sphere, capsule
  float height = 2.0f;         // capsule, along local y
  std::shared_ptr<const ColliderMesh> mesh;
  bool isTrigger = false;

  // Bumped on every change the physics system must rebuild for: call
  // MarkChanged after setting the fields above on a collider in play.
  uint64_t Version() const { return m_version; }
  void MarkChanged() {
    ++m_version;
    Changed();
  }
  // The tag of the object the collider sits on, as level rules compare it.
  std::string_view Tag() const { return Object().Tag(); }
  // The physics body this collider moves with, if any (on it or a parent).
  class PhysicsBody* AttachedBody() const;

 protected:
  void OnActiveAndEnabledChanged(bool) override { MarkChanged(); }

 private:
  uint64_t m_version = 1;
};

// Bits of PhysicsBody::constraints.
enum : uint8_t {
  kFreezePositionX = 1 << 0,
  kFreezePositionY = 1 << 1,
  kFreezePositionZ = 1 << 2,
  kFreezeRotationX = 1 << 3,
  kFreezeRotationY = 1 << 4,
  kFreezeRotationZ = 1 << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

template <>
inline constexpr ComponentKind kKindOf<Collider> = ComponentKind::Collider;

class PhysicsBody : public PhysicsComponent {
 public:
  PhysicsBody() : PhysicsComponent(ComponentKind::PhysicsBody) {}
  std::string_view TypeName() const override { return "PhysicsBody"; }

  // Read when the body is made; later changes do not count.
  float mass = 1.0f;
  // False: static trigger zones never hear of this body (see BodyDesc).
  bool entersStaticZones = true;

  bool UseGravity() const { return m_useGravity; }
  void SetUseGravity(bool on) {
    m_useGravity = on;
    Changed();
  }
  bool IsKinematic() const { return m_kinematic; }
  // Kinematic: moved only by code; the simulation no longer moves it.
  void SetKinematic(bool kinematic) {
    m_kinematic = kinematic;
    ++m_version;
    Changed();
  }
  uint8_t Constraints() const { return m_constraints; }
  void SetConstraints(uint8_t bits) {
    m_constraints = bits;
    ++m_version;
    Changed();
  }

  // Velocity as the simulation last reported it; SetVelocity asks for a change.
  Vec3 Velocity() const { return m_velocity; }
  void SetVelocity(Vec3 v) {
    m_velocity = v;
    m_velocityRequested = true;
    Changed();
  }
  Vec3 AngularVelocity() const { return m_angularVelocity; }
  void SetAngularVelocity(Vec3 v) {
    m_angularVelocity = v;
    m_velocityRequested = true;
    Changed();
  }

  uint64_t Version() const { return m_version; }

  // Used by the physics system.
  void ReportVelocity(Vec3 v, Vec3 angular) { m_velocity = v; m_angularVelocity = angular; }
  bool TakeVelocityRequest() { bool r = m_velocityRequested; m_velocityRequested = false; return r; }

 protected:
  void OnActiveAndEnabledChanged(bool) override {
    ++m_version;
    Changed();
  }

 private:
  bool m_useGravity = true;
  bool m_kinematic = false;
  uint8_t m_constraints = 0;
  Vec3 m_velocity, m_angularVelocity;
  bool m_velocityRequested = false;
  uint64_t m_version = 1;
};

template <>
inline constexpr ComponentKind kKindOf<PhysicsBody> = ComponentKind::PhysicsBody;

// What OnCollisionEnter receives: the other side of a new touch.
struct Collision {
  Collider* collider = nullptr;   // the other collider
  SceneObject object;             // the other collider's object
  Vec3 point;
  float relativeSpeed = 0;
};

}  // namespace fs
