#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btHashedSimplePairCache.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/bullet_shape.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/room.h"

namespace fs {

namespace {

btTransform Offset(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

}  // namespace

namespace {

// Bullet's allocator is set before its first object.
std::unique_ptr<PhysicsWorld::Impl> MakeImpl() {
  bullet_memory::Install();
  return std::make_unique<PhysicsWorld::Impl>();
}

}  // namespace

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : m_settings(settings), m_impl(MakeImpl()) {
  m_impl->world->setGravity(ToBt(settings.gravity));
  // Only awake objects get a new box each step. Whatever code moves (a body's pose, a
  // collider's pose, a trigger following its body) updates its own box at once, and a
  // body that falls asleep gets its box once more at its resting pose below.
  m_impl->world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  for (uint32_t i = 0; i < m_impl->bodies.size(); ++i)
    if (m_impl->bodies[i].alive) DestroyBody({i, m_impl->bodies[i].generation});
  for (uint32_t i = 0; i < m_impl->colliders.size(); ++i)
    if (m_impl->colliders[i].alive) RemoveCollider({i, m_impl->colliders[i].generation});
}

namespace {

// Room in a new body's collider list: cars, walkers and cones have one or two.
constexpr size_t kCollidersPerBody = 4;

}  // namespace

void PhysicsWorld::Reserve(size_t bodies, size_t colliders) {
  Impl& im = *m_impl;
  Room(im.bodies, bodies);
  Room(im.stillThroughStep, bodies);
  Room(im.freeBodies, bodies);
  Room(m_movedBodies, bodies);
  Room(im.colliders, colliders);
  Room(im.colliderBriefs, colliders);
  Room(im.freeColliders, colliders);
  Room(im.wokenTriggers, colliders);
  // A touch or two for every collider at once: cones on the ground and in zones.
  im.triggers.Reserve(colliders, colliders);
  im.contacts.Reserve(2 * colliders, colliders);
  Room(im.contactScratch, colliders);
  // The Bullet objects each body and collider is made of, and their places in
  // the broadphase (a proxy, a leaf and a branch in its tree); a static solid is a
  // rigid body too. Every collider the game makes is a box. Then what Bullet makes
  // when a body comes up against another body (a pair cache for their children,
  // and its tables) and against anything (lists of child algorithms and of
  // contact manifolds), for one such meeting of each body at a time: cars
  // passing the bus, cones knocked into each other.
  const size_t objects = bodies + colliders;
  bullet_memory::Prime({{sizeof(btRigidBody), objects},
                        {sizeof(btCompoundShape), bodies},
                        {sizeof(btCompoundShapeChild), bodies},
                        {sizeof(btDbvtProxy), objects},
                        {sizeof(btDbvtNode), 2 * objects},
                        {sizeof(btBoxShape), colliders},
                        {sizeof(btHashedSimplePairCache), bodies},
                        {2 * sizeof(btSimplePair), bodies},
                        {2 * sizeof(int), 2 * bodies},
                        {sizeof(void*), 4 * bodies},
                        {2 * sizeof(void*), 2 * bodies}});
  // Bullet's islands are worked out over a list of every object in its world,
  // sized afresh each step: a car shown for the first time made it longer.
  btUnionFind& islands = im.world->getSimulationIslandManager()->getUnionFind();
  // Up to four contact points a body (a box on the ground), solved at once.
  im.solver->Reserve(int(bodies), int(4 * bodies));
  const size_t listed = size_t(islands.getNumElements());
  if (listed < objects) islands.allocate(int(std::max(objects, listed + listed / 2)));
  if (im.bodies.size() + im.spareColliderLists.size() < bodies) {
    Room(im.spareColliderLists, bodies - im.bodies.size());
    while (im.bodies.size() + im.spareColliderLists.size() < bodies) {
      std::vector<uint32_t> list;
      list.reserve(kCollidersPerBody);
      im.spareColliderLists.push_back(std::move(list));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Bodies

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
  Impl& im = *m_impl;
  uint32_t index = im.AllocBody();
  BodyRec& b = im.bodies[index];
  b.mass = std::max(desc.mass, 1e-3f);
  b.com = ToBt(desc.centerOfMass);
  b.toCom = Offset(b.com);
  b.fromCom = Offset(-b.com);
  b.kinematic = desc.kinematic;
  b.gravity = desc.useGravity;
  b.entersStaticZones = desc.entersStaticZones;
  b.frozen = desc.frozenAxes;
  b.userData = desc.userData;
  b.compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get());
  info.m_startWorldTransform =
      ToBt(Pose{desc.position, Normalize(desc.rotation)}) * Offset(b.com);
  info.m_linearDamping = desc.linearDamping;
  info.m_angularDamping = desc.angularDamping;
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setUserIndex(static_cast<int>(index));
  b.rigid->setUserIndex2(static_cast<int>(ObjectKind::Body));
  im.AddBodyToWorld(index);
  return {index, b.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& im = *m_impl;
  BodyRec* b = im.Body(id);
  if (!b) return;
  for (btActionInterface* action : b->actions) im.world->removeAction(action);
  b->actions.clear();
  // Colliders go first so none is left pointing at a dead body, in the order they
  // came (the free list hands their slots out again): each drop takes itself out
  // of the body's list.
  while (!b->colliders.empty()) im.DropCollider(b->colliders.front(), /*rebuildBody=*/false);
  im.world->removeRigidBody(b->rigid.get());
  b->rigid.reset();
  b->compound.reset();
  b->colliders.clear();
  b->alive = false;
  im.freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsAlive(BodyId id) const { return m_impl->Body(id) != nullptr; }

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  BodyRec* b = m_impl->Body(id);
  if (!b || b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  // Bullet files bodies by kind when they are added, so a change of kind re-adds it.
  m_impl->world->removeRigidBody(b->rigid.get());
  b->rigid->setLinearVelocity(btVector3(0, 0, 0));
  b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
  m_impl->AddBodyToWorld(id.index);
}

void PhysicsWorld::SetGravityEnabled(BodyId id, bool enabled) {
  BodyRec* b = m_impl->Body(id);
  if (!b || b->gravity == enabled) return;
  b->gravity = enabled;
  m_impl->world->removeRigidBody(b->rigid.get());
  m_impl->AddBodyToWorld(id.index);
  b->rigid->activate(true);
}

bool PhysicsWorld::IsGravityEnabled(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b && b->gravity;
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b && b->kinematic;
}

void PhysicsWorld::SetFrozenAxes(BodyId id, uint8_t frozenAxes) {
  BodyRec* b = m_impl->Body(id);
  if (!b) return;
  b->frozen = frozenAxes;
  m_impl->ApplyFactors(*b);
  b->rigid->activate(true);
}

uint8_t PhysicsWorld::FrozenAxes(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b ? b->frozen : 0;
}

void PhysicsWorld::SetBodyPose(BodyId id, const Pose& pose) {
  BodyRec* b = m_impl->Body(id);
  if (!b) return;
  btTransform t = ToBt(Pose{pose.position, Normalize(pose.rotation)}) * b->toCom;
  b->rigid->setWorldTransform(t);
  b->rigid->setInterpolationWorldTransform(t);
  if (b->kinematic) {
    b->rigid->setLinearVelocity(btVector3(0, 0, 0));
    b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
  b->rigid->activate(true);
  m_impl->world->updateSingleAabb(b->rigid.get());
  m_impl->SyncBodyTriggers(*b);
}

void PhysicsWorld::MoveKinematic(BodyId id, const Pose& pose) {
  BodyRec* b = m_impl->Body(id);
  if (!b) return;
  if (!b->kinematic) {
    SetBodyPose(id, pose);
    return;
  }
  // Bullet derives the kinematic velocity from the interpolation transform (the pose at
  // the last step) to this one when it steps.
  b->rigid->setWorldTransform(ToBt(Pose{pose.position, Normalize(pose.rotation)}) * b->toCom);
}

Pose PhysicsWorld::GetBodyPose(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  if (!b) return {};
  return FromBt(Impl::ObjectTransform(*b));
}

bool PhysicsWorld::IsAwake(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b && b->rigid->isActive();
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b ? FromBt(b->rigid->getLinearVelocity()) : Vec3{};
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b ? FromBt(b->rigid->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 velocity) {
  BodyRec* b = m_impl->Body(id);
  if (!b || b->kinematic) return;
  b->rigid->setLinearVelocity(ToBt(velocity) * b->rigid->getLinearFactor());
  b->rigid->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 velocity) {
  BodyRec* b = m_impl->Body(id);
  if (!b || b->kinematic) return;
  b->rigid->setAngularVelocity(ToBt(velocity) * b->rigid->getAngularFactor());
  b->rigid->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, Vec3 forceN) {
  BodyRec* b = m_impl->Body(id);
  if (!b || b->kinematic) return;
  b->rigid->applyCentralForce(ToBt(forceN));
  b->rigid->activate(true);
}

void PhysicsWorld::AddImpulse(BodyId id, Vec3 impulseNs, Vec3 worldPoint) {
  BodyRec* b = m_impl->Body(id);
  if (!b || b->kinematic) return;
  b->rigid->applyImpulse(ToBt(impulseNs), ToBt(worldPoint) - b->rigid->getCenterOfMassPosition());
  b->rigid->activate(true);
}

float PhysicsWorld::Mass(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b ? b->mass : 0.0f;
}

uint64_t PhysicsWorld::UserData(BodyId id) const {
  const BodyRec* b = m_impl->Body(id);
  return b ? b->userData : 0;
}

// ---------------------------------------------------------------------------------------
// Colliders

ColliderId PhysicsWorld::AddCollider(BodyId bodyId, const ColliderDesc& desc, const Pose& worldPose) {
  Impl& im = *m_impl;
  const bool onBody = !bodyId.IsNull();
  if (onBody && !im.Body(bodyId)) return {};
  BulletShape shape = MakeBulletShape(desc, onBody && !desc.isTrigger);
  if (!shape.shape) return {};
  uint32_t index = im.AllocCollider();
  ColliderRec& c = im.colliders[index];
  c.shape = std::move(shape);
  c.shape.shape->setUserIndex(static_cast<int>(index));
  c.trigger = desc.isTrigger;
  c.enabled = desc.enabled;
  c.layer = std::clamp(desc.layer, 0, 31);
  c.userData = desc.userData;
  c.friction = desc.friction;
  c.restitution = desc.restitution;
  c.center = ToBt(desc.center);
  c.body = onBody ? bodyId.index : kNoIndex;
  im.colliderBriefs[index].body = c.body;
  im.colliderBriefs[index].trigger = c.trigger;
  btTransform world = ToBt(Pose{worldPose.position, Normalize(worldPose.rotation)});
  if (onBody) {
    BodyRec& b = im.bodies[bodyId.index];
    c.local = Impl::ObjectTransform(b).inverse() * world;
    b.colliders.push_back(index);
    if (c.trigger) ++b.triggers;
  } else {
    c.local = world;
  }
  im.CreateColliderObject(index);
  if (c.enabled) im.EnableCollider(index);
  return {index, c.generation};
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
  if (!m_impl->Collider(id)) return;
  m_impl->DropCollider(id.index, /*rebuildBody=*/true);
}

bool PhysicsWorld::IsAlive(ColliderId id) const { return m_impl->Collider(id) != nullptr; }

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  ColliderRec* c = m_impl->Collider(id);
  if (!c || c->enabled == enabled) return;
  if (enabled)
    m_impl->EnableCollider(id.index);
  else
    m_impl->DisableCollider(id.index);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
  const ColliderRec* c = m_impl->Collider(id);
  return c && c->enabled;
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& worldPose) {
  Impl& im = *m_impl;
  ColliderRec* c = im.Collider(id);
  if (!c) return;
  // Its pairs with sleeping bodies may come or go without Bullet looking at them.
  im.unsettled = true;
  btTransform world = ToBt(Pose{worldPose.position, Normalize(worldPose.rotation)});
  if (c->body == kNoIndex) {
    c->local = world;
    btTransform t = world * Offset(c->center);
    c->object->setWorldTransform(t);
    c->object->setInterpolationWorldTransform(t);
    if (c->inWorld) {
      im.world->updateSingleAabb(c->object.get());
      if (c->trigger) im.WakeStaticTrigger(id.index);
    }
    return;
  }
  BodyRec& b = im.bodies[c->body];
  c->local = Impl::ObjectTransform(b).inverse() * world;
  if (c->trigger) {
    im.SyncBodyTriggers(b);
  } else if (c->childIndex >= 0) {
    b.compound->updateChildTransform(c->childIndex, Offset(-b.com) * c->local * Offset(c->center));
    im.world->updateSingleAabb(b.rigid.get());
  }
}

std::optional<Pose> PhysicsWorld::GetColliderPose(ColliderId id) const {
  const ColliderRec* c = m_impl->Collider(id);
  if (!c) return std::nullopt;
  if (c->body == kNoIndex) return FromBt(c->local);
  return FromBt(Impl::ObjectTransform(m_impl->bodies[c->body]) * c->local);
}

BodyId PhysicsWorld::BodyOf(ColliderId id) const {
  const ColliderRec* c = m_impl->Collider(id);
  if (!c || c->body == kNoIndex) return {};
  return {c->body, m_impl->bodies[c->body].generation};
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
  const ColliderRec* c = m_impl->Collider(id);
  return c && c->trigger;
}

int PhysicsWorld::Layer(ColliderId id) const {
  const ColliderRec* c = m_impl->Collider(id);
  return c ? c->layer : 0;
}

uint64_t PhysicsWorld::UserData(ColliderId id) const {
  const ColliderRec* c = m_impl->Collider(id);
  return c ? c->userData : 0;
}

// ---------------------------------------------------------------------------------------
// Actions

btDiscreteDynamicsWorld* PhysicsWorld::NativeWorld() { return m_impl->world.get(); }

btRigidBody* PhysicsWorld::NativeBody(BodyId id) {
  BodyRec* b = m_impl->Body(id);
  return b ? b->rigid.get() : nullptr;
}

void PhysicsWorld::AttachAction(BodyId id, btActionInterface* action) {
  BodyRec* b = m_impl->Body(id);
  assert(b && "AttachAction needs a live body; create the body first");
  if (!b) return;
  b->actions.push_back(action);
  m_impl->world->addAction(action);
}

void PhysicsWorld::DetachAction(btActionInterface* action) {
  for (BodyRec& b : m_impl->bodies) {
    auto it = std::find(b.actions.begin(), b.actions.end(), action);
    if (it == b.actions.end()) continue;
    b.actions.erase(it);
    m_impl->world->removeAction(action);
    return;
  }
}

}  // namespace fs
