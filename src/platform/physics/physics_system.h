#pragma once
// The engine's physics: binds the scene's Collider and PhysicsBody components to a
// PhysicsWorld (Bullet), steps it in the engine's fixed steps, hands triggers and contacts
// back to behaviours, and answers the engine's ray casts.
//
// Implements: box, sphere, capsule and mesh colliders sized by their object's lossy scale,
// on the PhysicsBody of their object or a parent, or static; trigger zones; layers from
// the object's layer; colliders of hidden objects or disabled components taken out of
// every contact, trigger and ray; simulated and kinematic bodies, axis freezing, gravity
// on or off, velocity requests; objects moved by code (kinematic bodies glide there,
// simulated bodies and static colliders are placed there); destroyed components removed.
// Does not implement: interpolation between steps, collision matrices, per-collider
// friction or bounce from the scene, mass changes after a body was made (the first mass
// stands; SetCenterOfMass rebuilds).
//
// The system follows the scene instead of walking it: the engine tells it of added
// components and shown objects, and each bound component tells it of its own changes
// and of moves of its object (PhysicsChangeListener), so a step costs nothing for the
// colliders and bodies that stand still, however many there are.
//
// Each fixed step (after every behaviour's FixedUpdate, so inputs set there act in it):
//   1. sync: take in the components added or shown since (at the frame's first step,
//      and at a later step after a SetActive or a scene load), then bring the bodies
//      and colliders that changed in line with their components and objects, bodies
//      first, each kind in the order the components were made;
//   2. step the world;
//   3. write the poses of the bodies the world moved (those awake in the step) back
//      to their objects and report their velocities;
//   4. dispatch the step's trigger exits, enters and contact begins through
//      Engine::DispatchTrigger / DispatchCollision. An event whose collider an earlier
//      handler of the same batch hid, disabled or destroyed is skipped.
// A component on a hidden object joins once the object is shown. A component added
// during a frame's fixed steps joins from the next frame.
//
// Ownership: one system per engine, installed with Install(); it must outlive that
// engine (declare it first), since the engine keeps pointers to it. The world is shared
// with the vehicles built on it (SharedWorld), so it outlives them whatever the order.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/raycast.h"
#include "platform/physics/physics_world.h"

namespace fs {

// Wall time of the last fixed step, split by part; filled only when a profiling clock
// is injected (benchmarks).
struct PhysicsSystemProfile {
  double syncSeconds = 0.0;      // discovery and component-to-world sync
  double stepSeconds = 0.0;      // PhysicsWorld::Step, all of it
  double bulletSeconds = 0.0;    // Bullet's own share of that step
  double writeSeconds = 0.0;     // poses and velocities written back
  double dispatchSeconds = 0.0;  // events handed to behaviours, handlers included
};

class PhysicsSystem final : public FixedStepSystem,
                            public EngineObserver,
                            public RayCaster,
                            public PhysicsChangeListener {
 public:
  explicit PhysicsSystem(const PhysicsSettings& settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // Registers as the engine's fixed-step system, observer, RayCaster service and
  // PhysicsSystem service. Once per system.
  void Install(Engine& engine);

  PhysicsWorld& World() { return *m_world; }
  const std::shared_ptr<PhysicsWorld>& SharedWorld() const { return m_world; }

  // The body's Bullet handle, made now (with the colliders that move with it) if the
  // system has not made it yet. Null when the body's object is not alive.
  BodyId AcquireBody(PhysicsBody& body);
  // Puts the body's centre of mass at this point of its own frame; a body already made
  // is made again (anything attached to its old handle, such as a vehicle, goes quiet).
  void SetCenterOfMass(PhysicsBody& body, Vec3 centerOfMass);
  BodyId BodyOf(const PhysicsBody& body) const;
  ColliderId ColliderOf(const Collider& collider) const;
  // The live component behind a world collider, or null.
  Collider* ComponentOf(ColliderId collider) const;

  // FixedStepSystem
  void FixedStep(float dtSeconds) override;
  // EngineObserver
  void OnComponentAdded(Component& component) override;
  void OnComponentDestroyed(Component& component) override;
  void OnSceneLoaded(int buildIndex, std::string_view name) override;
  void OnActiveChanged(SceneObject object, bool active) override;
  void OnObjectShown(SceneObject object) override;
  // PhysicsChangeListener
  void OnPhysicsChanged(Component& component, void* record) override;
  // RayCaster: sees the world as of the last step; hidden, disabled and destroyed
  // colliders are passed through.
  std::optional<RayHit> Cast(Vec3 origin, Vec3 direction, float maxDistance,
                             uint32_t layerMask) const override;

  size_t BodyCount() const { return m_bodies.size(); }
  size_t ColliderCount() const { return m_colliders.size(); }

  void SetProfilingClock(std::function<double()> clock);
  const PhysicsSystemProfile& LastProfile() const { return m_profile; }

 private:
  // What a collider was built from, to tell a rebuild from an enable change.
  struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center, size, scale;
    float radius = 0, height = 0;
    const ColliderMesh* mesh = nullptr;
    bool isTrigger = false;
    int layer = 0;
    uint32_t bodySerial = 0;
    bool operator==(const ShapeKey&) const = default;
  };
  struct BodyEntry {
    Ref<PhysicsBody> ref;
    uint32_t serial = 0;
    bool dirty = false;        // waits in m_dirtyBodies for the next sync
    BodyId id;
    uint64_t version = 0;
    uint64_t writtenPose = 0;  // the object's PoseVersion after we last placed it
    bool kinematic = false;    // as set in the world: kinematic or hidden
    bool gravity = true;
    uint8_t frozen = 0;
    Vec3 centerOfMass;
  };
  struct ColliderEntry {
    Ref<Collider> ref;
    uint32_t serial = 0;
    bool dirty = false;        // waits in m_dirtyColliders for the next sync
    ColliderId id;
    uint64_t version = 0;
    uint64_t poseVersion = 0;  // static: the object's; on a body: relative to the body's
    bool enabled = false;
    bool unusable = false;
    ShapeKey key;
  };
  class Dispatcher;

  void Discover();
  // Room for one more component of this kind: a spare node, and the lists the
  // entries go through, in the binding and in the world.
  void KeepRoomFor(ComponentKind kind);
  BodyEntry& EnsureBodyEntry(PhysicsBody& body);
  ColliderEntry& EnsureColliderEntry(Collider& collider);
  void MarkDirty(BodyEntry& e);
  void MarkDirty(ColliderEntry& e);
  void SyncChanged();
  void SyncBody(BodyEntry& e);
  void CreateBody(BodyEntry& e, PhysicsBody& body);
  void SyncCollider(ColliderEntry& e);
  void BuildCollider(ColliderEntry& e, Collider& c, const ShapeKey& key);
  ShapeKey KeyOf(const Collider& c) const;
  uint64_t RelativePoseVersion(const Collider& c, uint32_t bodySerial) const;
  void DropBody(uint32_t serial);
  void WriteBack();
  double Now() const { return m_clock ? m_clock() : 0.0; }

  Engine* m_engine = nullptr;
  PhysicsSettings m_settings;
  std::shared_ptr<PhysicsWorld> m_world;
  // By component serial: iteration in serial order keeps runs repeatable. Map nodes
  // stay put, so components and the dirty lists hold pointers to their entries.
  using BodyMap = std::map<uint32_t, BodyEntry>;
  using ColliderMap = std::map<uint32_t, ColliderEntry>;
  BodyMap m_bodies;
  ColliderMap m_colliders;
  // Nodes made ahead, one for each component added and not yet taken in, and the
  // nodes of entries erased: a car or a walker coming into play mid-level, or a
  // cone hit, takes its entries without going to the heap.
  std::vector<BodyMap::node_type> m_spareBodies;
  std::vector<ColliderMap::node_type> m_spareColliders;
  // Entries changed since the last sync; an entry erased meanwhile is taken out.
  std::vector<BodyEntry*> m_dirtyBodies;
  std::vector<ColliderEntry*> m_dirtyColliders;
  // Physics components added but not yet taken in (hidden so far), and whether any
  // of them may have been shown or added since they were last looked at.
  std::vector<std::shared_ptr<PhysicsComponent>> m_pending;
  bool m_pendingChanged = false;
  uint64_t m_discoveredFrame = ~uint64_t(0);
  bool m_discoverAgain = true;
  // The body being written back: its own moves are the world's, not news.
  const BodyEntry* m_writing = nullptr;
  std::vector<std::pair<uint32_t, BodyEntry*>> m_writeOrder;
  // Each body's entry by its slot in the world, for the bodies the world says it
  // moved: every car each step, where a look-up by serial would walk the map.
  std::vector<BodyEntry*> m_bySlot;
  std::vector<BodyEntry*> m_syncBodies;
  std::vector<ColliderEntry*> m_syncColliders;
  std::function<double()> m_clock;
  PhysicsSystemProfile m_profile;
};

}  // namespace fs
