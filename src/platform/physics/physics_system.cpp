// Keeping the world in line with the scene's components: discovery, bodies, colliders
// and the poses written back after a step. Events and ray casts are in
// physics_system_events.cpp.

#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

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
    : m_world(std::make_shared<PhysicsWorld>(settings)) {}

PhysicsSystem::~PhysicsSystem() {
  // Bullet objects go with the world; vehicles still holding it keep it alive.
  for (auto& [serial, e] : m_colliders) m_world->RemoveCollider(e.id);
  for (auto& [serial, e] : m_bodies) m_world->DestroyBody(e.id);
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

// ---------------------------------------------------------------- discovery

void PhysicsSystem::OnSceneLoaded(int, std::string_view) { m_discoverAgain = true; }

void PhysicsSystem::OnActiveChanged(SceneObject, bool active) {
  if (active) m_discoverAgain = true;
}

void PhysicsSystem::Discover() {
  const uint64_t frame = m_engine->GetTime().FrameCount();
  if (frame == m_discoveredFrame && !m_discoverAgain) return;
  m_discoveredFrame = frame;
  m_discoverAgain = false;
  for (SceneObject root : m_engine->Roots()) DiscoverIn(root);
}

void PhysicsSystem::DiscoverIn(SceneObject object) {
  // Hidden subtrees take no part; their colliders join when shown.
  if (!object.ActiveInHierarchy()) return;
  for (size_t i = 0, n = object.ComponentCount(); i < n; ++i) {
    Component* comp = object.ComponentAt(i);
    if (auto* body = dynamic_cast<PhysicsBody*>(comp)) {
      EnsureBodyEntry(*body);
    } else if (auto* collider = dynamic_cast<Collider*>(comp)) {
      if (!m_colliders.contains(collider->Serial())) m_colliders[collider->Serial()].ref = Ref<Collider>(collider);
    }
  }
  for (size_t i = 0, n = object.ChildCount(); i < n; ++i) DiscoverIn(object.Child(i));
}

// ---------------------------------------------------------------- bodies

PhysicsSystem::BodyEntry& PhysicsSystem::EnsureBodyEntry(PhysicsBody& body) {
  auto [it, made] = m_bodies.try_emplace(body.Serial());
  if (made) it->second.ref = Ref<PhysicsBody>(&body);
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
  d.useGravity = body.useGravity;
  d.frozenAxes = body.Constraints();
  // Rolling cones and bins come to rest instead of creeping along the road.
  d.angularDamping = 0.1f;
  d.userData = body.Serial();
  e.id = m_world->CreateBody(d);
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
  if (body->useGravity != e.gravity) {
    e.gravity = body->useGravity;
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
    ColliderEntry& ce = m_colliders[c->Serial()];
    if (!ce.ref) ce.ref = Ref<Collider>(c);
    SyncCollider(ce);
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
  m_world->DestroyBody(it->second.id);
  it->second.id = {};
  for (auto& [cs, ce] : m_colliders)
    if (ce.key.bodySerial == serial) ce.id = {};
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
  const uint64_t own = c.Object().PoseVersion();
  if (bodySerial == 0) return own;
  auto it = m_bodies.find(bodySerial);
  const PhysicsBody* body = it == m_bodies.end() ? nullptr : it->second.ref.Get();
  return body ? own - body->Object().PoseVersion() : own;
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
  const uint32_t serial = component.Serial();
  if (auto it = m_colliders.find(serial); it != m_colliders.end()) {
    m_world->RemoveCollider(it->second.id);
    m_colliders.erase(it);
  } else if (m_bodies.contains(serial)) {
    DropBody(serial);
    m_bodies.erase(serial);
  }
}

// ---------------------------------------------------------------- write back

void PhysicsSystem::WriteBack() {
  for (auto& [serial, e] : m_bodies) {
    PhysicsBody* body = e.ref.Get();
    if (!body || !m_world->IsAlive(e.id)) continue;
    body->ReportVelocity(m_world->GetVelocity(e.id), m_world->GetAngularVelocity(e.id));
    // Kinematic bodies follow their objects, never the other way round.
    if (e.kinematic) continue;
    SceneObject obj = body->Object();
    const Pose p = m_world->GetBodyPose(e.id);
    obj.SetPositionAndRotation(p.position, p.rotation);
    e.writtenPose = obj.PoseVersion();
  }
}

}  // namespace fs
