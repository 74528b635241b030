#pragma once
// The 3D physics world of a scene, on Bullet.
//
// Implements: rigid bodies (simulated or kinematic, each of the six world axes frozen or
// free), box, sphere, capsule and mesh colliders on a body or static, trigger zones,
// contacts, ray casts with layer masks, and fixed steps. Every object is named by a
// generational handle; a stale handle is ignored by every call.
// Does not implement: continuous collision, joints, per-layer collision matrices,
// collider scale (callers bake scale into the sizes), contact stay or end events.
//
// Ownership and timing: one world per scene, owned by whoever runs the scene, main thread
// only. Step(dt) advances one fixed step. Trigger and contact events are collected after
// Bullet's step, never from inside a Bullet callback, and kept until the next Step;
// DispatchEvents hands them out afterwards.
//
// Trigger rule (the one the game relies on): a pair enters when a collider on a body
// (simulated or kinematic) first overlaps an enabled trigger, and exits when it stops;
// a body made with entersStaticZones false meets only the triggers bodies carry.
// Disabling or removing either collider, or destroying its body, ends the pair silently:
// no exit then and nothing later. Re-enabling while overlapping enters again. Triggers
// never push anything and are never touched by vehicle wheel rays.
//
// Determinism: the same calls with the same steps on a fresh world give bit-identical
// poses and the same events in the same order.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_types.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btActionInterface;

namespace fs {

struct PhysicsSettings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  // Whether ray casts report trigger colliders (the global physics setting rays follow).
  bool queriesHitTriggers = true;
};

class PhysicsWorld {
public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Room for this many bodies and colliders at once, so that making them later
  // (a car coming into play) grows none of the world's own lists. Bullet's
  // objects are made when they are.
  void Reserve(size_t bodies, size_t colliders);

  // Bodies. Destroying a body removes its colliders with it.
  [[nodiscard]] BodyId CreateBody(const BodyDesc& desc);
  void DestroyBody(BodyId body);
  bool IsAlive(BodyId body) const;

  // Colliders. With a null body the collider is static. The pose is the collider's world
  // pose now; on a body it is kept relative to the body from then on.
  // A null result means the description was unusable (bad mesh data, dead body).
  [[nodiscard]] ColliderId AddCollider(BodyId body, const ColliderDesc& desc, const Pose& worldPose);
  void RemoveCollider(ColliderId collider);
  bool IsAlive(ColliderId collider) const;
  // A hidden object disables its colliders: it takes no part in contacts, triggers or rays.
  void SetColliderEnabled(ColliderId collider, bool enabled);
  bool IsColliderEnabled(ColliderId collider) const;
  // Moves a static collider, or re-places a body's collider relative to its body.
  void SetColliderPose(ColliderId collider, const Pose& worldPose);
  std::optional<Pose> GetColliderPose(ColliderId collider) const;
  BodyId BodyOf(ColliderId collider) const;
  bool IsTrigger(ColliderId collider) const;
  int Layer(ColliderId collider) const;
  uint64_t UserData(ColliderId collider) const;
  uint64_t UserData(BodyId body) const;

  // Body state. Kinematic bodies are moved only by code and ignore forces and gravity.
  void SetKinematic(BodyId body, bool kinematic);
  bool IsKinematic(BodyId body) const;
  // A body without gravity floats until something pushes it.
  void SetGravityEnabled(BodyId body, bool enabled);
  bool IsGravityEnabled(BodyId body) const;
  void SetFrozenAxes(BodyId body, uint8_t frozenAxes);
  uint8_t FrozenAxes(BodyId body) const;
  // Teleports: no velocity is derived from the jump.
  void SetBodyPose(BodyId body, const Pose& pose);
  // Kinematic bodies: reach this pose at the end of the next Step, pushing simulated
  // bodies in the way with the velocity that motion implies.
  void MoveKinematic(BodyId body, const Pose& pose);
  Pose GetBodyPose(BodyId body) const;
  // False once Bullet has put a body at rest to sleep; any push, move or contact with
  // a moving body wakes it. Kinematic bodies are always awake.
  bool IsAwake(BodyId body) const;
  Vec3 GetVelocity(BodyId body) const;
  Vec3 GetAngularVelocity(BodyId body) const;
  void SetVelocity(BodyId body, Vec3 velocity);
  void SetAngularVelocity(BodyId body, Vec3 velocity);
  void AddForce(BodyId body, Vec3 forceN);
  void AddImpulse(BodyId body, Vec3 impulseNs, Vec3 worldPoint);
  float Mass(BodyId body) const;

  // One fixed step of dtSeconds. Clears the previous step's events first.
  void Step(float dtSeconds);
  // The bodies the last Step may have moved or changed the velocity of: those awake at
  // its start or its end (kinematic bodies always are), in handle order. A body asleep
  // throughout kept its pose and its zero velocity.
  const std::vector<BodyId>& MovedBodies() const { return m_movedBodies; }

  // Events of the last Step, in a fixed order: trigger exits before enters, each sorted
  // by collider handle; contacts sorted by collider handle.
  const std::vector<TriggerEvent>& TriggerEvents() const { return m_triggerEvents; }
  const std::vector<ContactEvent>& ContactEvents() const { return m_contactEvents; }
  // Hands out the last Step's events, triggers first. An event whose collider a listener
  // has meanwhile disabled or removed is skipped, so a zone hidden by an earlier
  // handler is not entered.
  void DispatchEvents(PhysicsEventListener& listener);

  // Nearest enabled collider on a layer in layerMask along the ray, or nothing.
  // maxDistance may be infinity. Triggers are hit if the settings say so.
  // `accept`, when given, may turn down colliders the caller knows to be gone.
  std::optional<PhysicsRayHit> RayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                       uint32_t layerMask = kDefaultRaycastLayers,
                                       const std::function<bool(ColliderId)>& accept = {}) const;
  void SetQueriesHitTriggers(bool hit) { m_settings.queriesHitTriggers = hit; }

  // Benchmarks inject a clock (seconds) to split each Step's time; nothing else needs it.
  void SetProfilingClock(std::function<double()> clock) { m_profilingClock = std::move(clock); }
  const StepProfile& LastStepProfile() const { return m_profile; }

  // For adapters built on this world (the vehicle package). An action attached to a body
  // is stepped by Bullet and taken out of the world when the body is destroyed.
  btDiscreteDynamicsWorld* NativeWorld();
  btRigidBody* NativeBody(BodyId body);
  void AttachAction(BodyId body, btActionInterface* action);
  void DetachAction(btActionInterface* action);

  // Internal state, defined for the adapter's own sources in physics_world_impl.h.
  struct Impl;

private:
  void CollectEvents();

  PhysicsSettings m_settings;
  std::unique_ptr<Impl> m_impl;
  std::vector<TriggerEvent> m_triggerEvents;
  std::vector<ContactEvent> m_contactEvents;
  std::vector<BodyId> m_movedBodies;
  std::function<double()> m_profilingClock;
  StepProfile m_profile;
};

}  // namespace fs
