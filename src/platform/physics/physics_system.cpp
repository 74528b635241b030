// Keeping the world in line with the scene's components: taking them in, bodies,
// colliders, and the poses written back after a step. Events and ray casts are in
// physics_system_events.cpp.

#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/physics/room.h"

namespace fs {

namespace {

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A collider shrunk to nothing would make Bullet divide by zero.
constexpr float kMinExtent = 1e-3f;

ShapeKind KindOf(ColliderShape shape) {
  switch (shape) {
    case ColliderShape::Box: return ShapeKind::Box;
    case ColliderShape::Sphere: return ShapeKind::Sphere;
    case ColliderShape::Capsule: return ShapeKind::Capsule;
    case ColliderShape::Mesh: return ShapeKind::Mesh;
  }
  return ShapeKind::Box;
}

ColliderDesc DescOf(const Collider& c, Vec3 scale, int layer, uint64_t userData) {
  ColliderDesc d;
  d.shape = KindOf(c.shape);
  const Vec3 s = Abs(scale);
  d.halfExtents = {std::max(kMinExtent, c.size.x * s.x * 0.5f), std::max(kMinExtent, c.size.y * s.y * 0.5f),
                   std::max(kMinExtent, c.size.z * s.z * 0.5f)};
  if (c.shape == ColliderShape::Sphere) d.radius = std::max(kMinExtent, c.radius * std::max({s.x, s.y, s.z}));
  if (c.shape == ColliderShape::Capsule) {
    d.radius = std::max(kMinExtent, c.radius * std::max(s.x, s.z));
    d.height = std::max(2.0f * d.radius, c.height * s.y);
  }
  if (c.shape == ColliderShape::Mesh && c.mesh) {
    d.meshVertices.reserve(c.mesh->vertices.size());
    for (Vec3 v : c.mesh->vertices) d.meshVertices.push_back(Scale(v, scale));
    d.meshIndices = c.mesh->indices;
  }
  d.center = Scale(c.center, scale);
  d.isTrigger = c.isTrigger;
  d.enabled = c.IsActiveAndEnabled();
  d.layer = layer;
  d.userData = userData;
  return d;
}

Pose WorldPose(SceneObject o) { return {o.Position(), o.Rotation()}; }

}  // namespace

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings)
    : m_settings(settings), m_world(std::make_shared<PhysicsWorld>(settings)) {}

PhysicsSystem::~PhysicsSystem() {
  // Bullet objects go with the world; vehicles still holding it keep it alive.
  // Components that outlive the system (a test's engine made after it) hear no more.
  for (auto& [serial, e] : m_colliders) {
    m_world->RemoveCollider(e.id);
    if (Collider* c = e.ref.Get()) c->Bind(nullptr, nullptr);
  }
  for (auto& [serial, e] : m_bodies) {
    m_world->DestroyBody(e.id);
    if (PhysicsBody* b = e.ref.Get()) b->Bind(nullptr, nullptr);
  }
}

void PhysicsSystem::Install(Engine& engine) {
  assert(!m_engine && "PhysicsSystem::Install: a system serves one engine; make one per engine");
  m_engine = &engine;
  engine.AddFixedStepSystem(this);
  engine.AddObserver(this);
  engine.SetService<RayCaster>(this);
  engine.SetService<PhysicsSystem>(this);
}

void PhysicsSystem::SetProfilingClock(std::function<double()> clock) {
  m_clock = clock;
  m_world->SetProfilingClock(std::move(clock));
}

// ---------------------------------------------------------------- taking components in

void PhysicsSystem::OnSceneLoaded(int, std::string_view) {
  m_discoverAgain = true;
  // A scene with nothing bound yet starts on a fresh world. Bullet keeps
  // traces of the bodies it held (the order of its pairs, the shape of its
  // trees), and a level must play the same whether it is the run's first or
  // follows a restart: replays re-simulate it from a fresh start.
  if (m_bodies.empty() && m_colliders.empty()) {
    m_world = std::make_shared<PhysicsWorld>(m_settings);
    if (m_clock) m_world->SetProfilingClock(m_clock);
    // The scene's components were added before it counted as loaded.
    m_world->Reserve(m_spareBodies.size(), m_spareColliders.size());
  }
}

void PhysicsSystem::OnActiveChanged(SceneObject, bool active) {
  if (active) m_discoverAgain = true;
}

void PhysicsSystem::OnComponentAdded(Component& component) {
  if (component.Kind() != ComponentKind::Collider && component.Kind() != ComponentKind::PhysicsBody) return;
  m_pending.push_back(std::static_pointer_cast<PhysicsComponent>(component.shared_from_this()));
  m_pendingChanged = true;
  KeepRoomFor(component.Kind());
}

namespace {

// A node of `map` made ahead: its entry is filled in when it is taken.
template <class Map>
typename Map::node_type SpareNode() {
  Map scratch;
  scratch.try_emplace(0);
  return scratch.extract(scratch.begin());
}

// The entry for `serial` in `map`, in a spare node when there is one.
template <class Map>
std::pair<typename Map::iterator, bool> TakeEntry(Map& map, std::vector<typename Map::node_type>& spares,
                                                  uint32_t serial) {
  auto at = map.lower_bound(serial);
  if (at != map.end() && at->first == serial) return {at, false};
  if (spares.empty()) return {map.try_emplace(at, serial), true};
  typename Map::node_type node = std::move(spares.back());
  spares.pop_back();
  node.key() = serial;
  return {map.insert(at, std::move(node)), true};
}

}  // namespace

void PhysicsSystem::KeepRoomFor(ComponentKind kind) {
  // One spare for each component added while there are fewer spares than
  // components waiting to be taken in (of both kinds, so a few too many at most).
  if (kind == ComponentKind::PhysicsBody) {
    if (m_spareBodies.size() < m_pending.size()) {
      Room(m_spareBodies, m_spareBodies.size() + 1);
      m_spareBodies.push_back(SpareNode<BodyMap>());
    }
  } else if (m_spareColliders.size() < m_pending.size()) {
    Room(m_spareColliders, m_spareColliders.size() + 1);
    m_spareColliders.push_back(SpareNode<ColliderMap>());
  }
  // Every entry may be dirty at once, and the sync swaps its list with the
  // dirty one: both need room for all of them.
  const size_t bodies = m_bodies.size() + m_spareBodies.size();
  const size_t colliders = m_colliders.size() + m_spareColliders.size();
  Room(m_spareBodies, bodies);
  Room(m_spareColliders, colliders);
  Room(m_dirtyBodies, bodies);
  Room(m_syncBodies, bodies);
  Room(m_writeOrder, bodies);
  Room(m_dirtyColliders, colliders);
  Room(m_syncColliders, colliders);
  m_world->Reserve(bodies, colliders);
}

void PhysicsSystem::OnObjectShown(SceneObject) {
  if (!m_pending.empty()) m_pendingChanged = true;
}

void PhysicsSystem::Discover() {
  const uint64_t frame = m_engine->GetTime().FrameCount();
  if (frame == m_discoveredFrame && !m_discoverAgain) return;
  m_discoveredFrame = frame;
  m_discoverAgain = false;
  if (!m_pendingChanged) return;
  m_pendingChanged = false;
  // Components on hidden objects wait until their object is shown.
  size_t kept = 0;
  for (size_t i = 0; i < m_pending.size(); ++i) {
    PhysicsComponent& c = *m_pending[i];
    // Gone, or taken in already (AcquireBody).
    if (!c.IsAlive() || c.BoundRecord()) continue;
    if (!c.Object().ActiveInHierarchy()) {
      if (kept != i) m_pending[kept] = std::move(m_pending[i]);
      ++kept;
      continue;
    }
    if (c.Kind() == ComponentKind::PhysicsBody)
      EnsureBodyEntry(static_cast<PhysicsBody&>(c));
    else
      EnsureColliderEntry(static_cast<Collider&>(c));
  }
  m_pending.resize(kept);
}

void PhysicsSystem::MarkDirty(BodyEntry& e) {
  if (e.dirty) return;
  e.dirty = true;
  m_dirtyBodies.push_back(&e);
}

void PhysicsSystem::MarkDirty(ColliderEntry& e) {
  if (e.dirty) return;
  e.dirty = true;
  m_dirtyColliders.push_back(&e);
}

void PhysicsSystem::OnPhysicsChanged(Component& component, void* record) {
  if (component.Kind() == ComponentKind::PhysicsBody) {
    auto& e = *static_cast<BodyEntry*>(record);
    if (&e != m_writing) MarkDirty(e);
    return;
  }
  auto& e = *static_cast<ColliderEntry*>(record);
  // Writing a body's pose back moves the colliders on it with it: nothing to sync.
  if (m_writing && e.key.bodySerial == m_writing->serial) return;
  MarkDirty(e);
}

void PhysicsSystem::SyncChanged() {
  // Bodies first, then colliders, each in serial order, as a pass over every entry
  // would meet them. Entries that change during the pass wait for the next step.
  auto bySerial = [](const auto* a, const auto* b) { return a->serial < b->serial; };
  // Marked in the order code moved them, which is mostly serial order already.
  m_syncBodies.swap(m_dirtyBodies);
  if (!std::is_sorted(m_syncBodies.begin(), m_syncBodies.end(), bySerial))
    std::sort(m_syncBodies.begin(), m_syncBodies.end(), bySerial);
  for (BodyEntry* e : m_syncBodies) {
    e->dirty = false;
    SyncBody(*e);
  }
  m_syncBodies.clear();
  m_syncColliders.swap(m_dirtyColliders);
  if (!std::is_sorted(m_syncColliders.begin(), m_syncColliders.end(), bySerial))
    std::sort(m_syncColliders.begin(), m_syncColliders.end(), bySerial);
  for (ColliderEntry* e : m_syncColliders) {
    e->dirty = false;
    SyncCollider(*e);
  }
  m_syncColliders.clear();
}

// ---------------------------------------------------------------- bodies

PhysicsSystem::BodyEntry& PhysicsSystem::EnsureBodyEntry(PhysicsBody& body) {
  auto [it, made] = TakeEntry(m_bodies, m_spareBodies, body.Serial());
  if (made) {
    BodyEntry& e = it->second;
    e.ref = Ref<PhysicsBody>(&body);
    e.serial = body.Serial();
    body.Bind(this, &e);
    MarkDirty(e);
  }
  return it->second;
}

PhysicsSystem::ColliderEntry& PhysicsSystem::EnsureColliderEntry(Collider& collider) {
  auto [it, made] = TakeEntry(m_colliders, m_spareColliders, collider.Serial());
  if (made) {
    ColliderEntry& e = it->second;
    e.ref = Ref<Collider>(&collider);
    e.serial = collider.Serial();
    collider.Bind(this, &e);
    MarkDirty(e);
  }
  return it->second;
}

void PhysicsSystem::CreateBody(BodyEntry& e, PhysicsBody& body) {
  SceneObject obj = body.Object();
  BodyDesc d;
  d.position = obj.Position();
  d.rotation = obj.Rotation();
  d.mass = body.mass;
  d.centerOfMass = e.centerOfMass;
  d.kinematic = body.IsKinematic() || !body.IsActiveAndEnabled();
  d.useGravity = body.UseGravity();
  d.frozenAxes = body.Constraints();
  d.entersStaticZones = body.entersStaticZones;
  // Rolling cones and bins come to rest instead of creeping along the road.
  d.angularDamping = 0.1f;
  d.userData = body.Serial();
  e.id = m_world->CreateBody(d);
  if (!e.id.IsNull()) {
    if (e.id.index >= m_bySlot.size()) {
      Room(m_bySlot, m_bodies.size() + m_spareBodies.size());
      m_bySlot.resize(e.id.index + 1, nullptr);
    }
    m_bySlot[e.id.index] = &e;
  }
  e.version = body.Version();
  e.writtenPose = obj.PoseVersion();
  e.kinematic = d.kinematic;
  e.gravity = d.useGravity;
  e.frozen = d.frozenAxes;
}

void PhysicsSystem::SyncBody(BodyEntry& e) {
  PhysicsBody* body = e.ref.Get();
  if (!body) return;
  if (!m_world->IsAlive(e.id)) {
    CreateBody(e, *body);
    body->TakeVelocityRequest();
    return;
  }
  if (body->Version() != e.version) {
    e.version = body->Version();
    // A hidden body holds still where it is until shown again.
    const bool kinematic = body->IsKinematic() || !body->IsActiveAndEnabled();
    if (kinematic != e.kinematic) m_world->SetKinematic(e.id, kinematic);
    if (body->Constraints() != e.frozen) m_world->SetFrozenAxes(e.id, body->Constraints());
    e.kinematic = kinematic;
    e.frozen = body->Constraints();
  }
  if (body->UseGravity() != e.gravity) {
    e.gravity = body->UseGravity();
    m_world->SetGravityEnabled(e.id, e.gravity);
  }
  SceneObject obj = body->Object();
  const uint64_t pose = obj.PoseVersion();
  if (pose != e.writtenPose) {
    // Code moved the object since we last placed it.
    e.writtenPose = pose;
    if (e.kinematic)
      m_world->MoveKinematic(e.id, WorldPose(obj));
    else
      m_world->SetBodyPose(e.id, WorldPose(obj));
  }
  if (body->TakeVelocityRequest()) {
    m_world->SetVelocity(e.id, body->Velocity());
    m_world->SetAngularVelocity(e.id, body->AngularVelocity());
  }
}

BodyId PhysicsSystem::AcquireBody(PhysicsBody& body) {
  if (!body.IsAlive() || !body.Object().IsAlive()) return {};
  BodyEntry& e = EnsureBodyEntry(body);
  SyncBody(e);
  // The colliders that move with it, so the body starts with its full shape and mass.
  for (Collider* c : body.Object().GetComponentsInChildren<Collider>()) {
    if (c->AttachedBody() != &body) continue;
    SyncCollider(EnsureColliderEntry(*c));
  }
  return e.id;
}

void PhysicsSystem::SetCenterOfMass(PhysicsBody& body, Vec3 centerOfMass) {
  BodyEntry& e = EnsureBodyEntry(body);
  if (e.centerOfMass == centerOfMass) return;
  e.centerOfMass = centerOfMass;
  if (m_world->IsAlive(e.id)) DropBody(body.Serial());
}

void PhysicsSystem::DropBody(uint32_t serial) {
  auto it = m_bodies.find(serial);
  if (it == m_bodies.end()) return;
  // The world takes the body's colliders with it; their entries are built again on
  // the next sync if their components live on.
  if (!it->second.id.IsNull() && it->second.id.index < m_bySlot.size() && m_bySlot[it->second.id.index] == &it->second)
    m_bySlot[it->second.id.index] = nullptr;
  m_world->DestroyBody(it->second.id);
  it->second.id = {};
  MarkDirty(it->second);
  for (auto& [cs, ce] : m_colliders)
    if (ce.key.bodySerial == serial) {
      ce.id = {};
      MarkDirty(ce);
    }
}

BodyId PhysicsSystem::BodyOf(const PhysicsBody& body) const {
  auto it = m_bodies.find(body.Serial());
  return it == m_bodies.end() ? BodyId{} : it->second.id;
}

// ---------------------------------------------------------------- colliders

PhysicsSystem::ShapeKey PhysicsSystem::KeyOf(const Collider& c) const {
  ShapeKey k;
  SceneObject obj = c.Object();
  k.shape = c.shape;
  k.center = c.center;
  k.size = c.size;
  k.scale = obj.LossyScale();
  k.radius = c.radius;
  k.height = c.height;
  k.mesh = c.mesh.get();
  k.isTrigger = c.isTrigger;
  k.layer = obj.Layer();
  const PhysicsBody* body = c.AttachedBody();
  k.bodySerial = body ? body->Serial() : 0;
  return k;
}

uint64_t PhysicsSystem::RelativePoseVersion(const Collider& c, uint32_t bodySerial) const {
  // PoseVersion sums the versions up the parent chain, so the difference counts only
  // the moves between the collider's object and its body's.
  if (bodySerial == 0) return c.Object().PoseVersion();
  auto it = m_bodies.find(bodySerial);
  const PhysicsBody* body = it == m_bodies.end() ? nullptr : it->second.ref.Get();
  if (!body) return c.Object().PoseVersion();
  // On the body's own object (a car, a cone): the difference is nothing, and
  // the two walks up the parents are spared for every moving body each step.
  if (body->Object() == c.Object()) return 0;
  return c.Object().PoseVersion() - body->Object().PoseVersion();
}

void PhysicsSystem::BuildCollider(ColliderEntry& e, Collider& c, const ShapeKey& key) {
  m_world->RemoveCollider(e.id);
  BodyId body;
  if (key.bodySerial != 0) {
    auto* pb = c.AttachedBody();
    BodyEntry& be = EnsureBodyEntry(*pb);
    if (!m_world->IsAlive(be.id)) SyncBody(be);
    body = be.id;
  }
  ColliderDesc desc = DescOf(c, key.scale, key.layer, c.Serial());
  e.id = m_world->AddCollider(body, desc, WorldPose(c.Object()));
  e.key = key;
  e.version = c.Version();
  e.enabled = desc.enabled;
  e.poseVersion = RelativePoseVersion(c, key.bodySerial);
  e.unusable = e.id.IsNull();
  if (e.unusable) m_engine->Log("physics: collider on '" + std::string(c.Object().Name()) + "' is unusable");
}

void PhysicsSystem::SyncCollider(ColliderEntry& e) {
  Collider* c = e.ref.Get();
  if (!c) return;
  const bool fresh = e.id.IsNull() || !m_world->IsAlive(e.id);
  // An unusable shape (bad mesh data) is tried again only after its component changed.
  if (fresh && e.unusable && e.version == c->Version()) return;
  const uint64_t pose = RelativePoseVersion(*c, e.key.bodySerial);
  if (fresh || c->Version() != e.version || pose != e.poseVersion || c->Object().Layer() != e.key.layer) {
    ShapeKey key = KeyOf(*c);
    if (fresh || !(key == e.key)) {
      BuildCollider(e, *c, key);
      return;
    }
    e.version = c->Version();
    if (pose != e.poseVersion) {
      e.poseVersion = RelativePoseVersion(*c, key.bodySerial);
      m_world->SetColliderPose(e.id, WorldPose(c->Object()));
    }
  }
  const bool enabled = c->IsActiveAndEnabled();
  if (enabled != e.enabled) {
    e.enabled = enabled;
    m_world->SetColliderEnabled(e.id, enabled);
  }
}

ColliderId PhysicsSystem::ColliderOf(const Collider& collider) const {
  auto it = m_colliders.find(collider.Serial());
  return it == m_colliders.end() ? ColliderId{} : it->second.id;
}

Collider* PhysicsSystem::ComponentOf(ColliderId collider) const {
  if (!m_world->IsAlive(collider)) return nullptr;
  auto it = m_colliders.find(uint32_t(m_world->UserData(collider)));
  if (it == m_colliders.end() || !(it->second.id == collider)) return nullptr;
  return it->second.ref.Get();
}

void PhysicsSystem::OnComponentDestroyed(Component& component) {
  if (component.Kind() != ComponentKind::Collider && component.Kind() != ComponentKind::PhysicsBody) return;
  auto& physical = static_cast<PhysicsComponent&>(component);
  if (!physical.BoundRecord()) return;
  physical.Bind(nullptr, nullptr);
  const uint32_t serial = component.Serial();
  if (component.Kind() == ComponentKind::Collider) {
    auto it = m_colliders.find(serial);
    if (it == m_colliders.end()) return;
    m_world->RemoveCollider(it->second.id);
    if (it->second.dirty) std::erase(m_dirtyColliders, &it->second);
    // The node is kept for the next collider; its entry lets go of the component now,
    // as an erase would.
    ColliderMap::node_type node = m_colliders.extract(it);
    node.mapped() = ColliderEntry{};
    m_spareColliders.push_back(std::move(node));
  } else {
    auto it = m_bodies.find(serial);
    if (it == m_bodies.end()) return;
    DropBody(serial);
    if (it->second.dirty) std::erase(m_dirtyBodies, &it->second);
    BodyMap::node_type node = m_bodies.extract(it);
    node.mapped() = BodyEntry{};
    m_spareBodies.push_back(std::move(node));
  }
}

// ---------------------------------------------------------------- write back

void PhysicsSystem::WriteBack() {
  // Only the bodies the world may have moved: a sleeping body keeps the pose and the
  // zero velocity it was last written with. In serial order, so that a body on a
  // moving parent is placed after it.
  m_writeOrder.clear();
  for (BodyId id : m_world->MovedBodies()) {
    BodyEntry* e = id.index < m_bySlot.size() ? m_bySlot[id.index] : nullptr;
    if (e && e->id == id) m_writeOrder.push_back({e->serial, e});
  }
  // Bodies made in serial order sit in slot order already, mostly.
  auto bySerial = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(m_writeOrder.begin(), m_writeOrder.end(), bySerial))
    std::sort(m_writeOrder.begin(), m_writeOrder.end(), bySerial);
  for (auto& [serial, entry] : m_writeOrder) {
    BodyEntry& e = *entry;
    PhysicsBody* body = e.ref.Get();
    if (!body) continue;
    body->ReportVelocity(m_world->GetVelocity(e.id), m_world->GetAngularVelocity(e.id));
    // Kinematic bodies follow their objects, never the other way round.
    if (e.kinematic) continue;
    SceneObject obj = body->Object();
    const Pose p = m_world->GetBodyPose(e.id);
    m_writing = &e;
    obj.SetPositionAndRotation(p.position, p.rotation);
    m_writing = nullptr;
    e.writtenPose = obj.PoseVersion();
  }
}

}  // namespace fs
