#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

#include "platform/physics/room.h"

namespace fs {

namespace {

btTransform Offset(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

// Bullet's pools of contact manifolds and pair algorithms, made with every
// world (each level scene starts a fresh one). Past its pool Bullet takes from
// the heap, with the same results but a trip to the allocator for every pair
// algorithm it makes and drops (one for each triangle of the ground a wheel or
// a car's box touches, every step). The busiest levels hold up to ~900
// algorithms and ~380 manifolds at once (parking 26, city 14 and 15, played
// by the autopilot); room for twice that. Its default of 4,096 each touches
// megabytes a level never fills.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 2048;
  return info;
}

}  // namespace

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    // Velocities are updated by the solver, not here.
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

namespace {

bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, sizeof(btVector3)) == 0; }
bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
  return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}

}  // namespace

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  // Bullet looks at every object of the world for the few kinematic bodies;
  // each body's work is its own, so the order they are met in is free.
  for (BodyRec& rec : m_bodies) {
    // Our own record says which are kinematic (Bullet's flag follows it when
    // the body is added): the sleeping cones' bodies are not even looked at.
    if (!rec.alive || !rec.kinematic) continue;
    btRigidBody* body = rec.rigid.get();
    if (!body || body->getWorldArrayIndex() < 0 || body->getActivationState() == ISLAND_SLEEPING ||
        !body->isKinematicObject())
      continue;
    BodyRec::SameTurn* turn = &rec.sameTurn;
    // No motion state: Bullet would read the pose from it first.
    if (body->getMotionState() || timeStep == btScalar(0)) {
      body->saveKinematicState(timeStep);
      continue;
    }
    const btTransform& now = body->getWorldTransform();
    const btTransform& before = body->getInterpolationWorldTransform();
    const bool sameHeading = SameBits(before.getBasis(), now.getBasis());
    if (sameHeading && turn->valid && turn->step == timeStep && SameBits(turn->basis, now.getBasis())) {
      // What btRigidBody::saveKinematicState does, the turn taken from before.
      const btVector3 linear = (now.getOrigin() - before.getOrigin()) / timeStep;
      body->setLinearVelocity(linear);
      body->setAngularVelocity(turn->angular);
      body->setInterpolationLinearVelocity(linear);
      body->setInterpolationAngularVelocity(turn->angular);
      body->setInterpolationWorldTransform(now);
      continue;
    }
    body->saveKinematicState(timeStep);
    turn->valid = sameHeading;
    if (sameHeading) {
      turn->step = timeStep;
      turn->basis = now.getBasis();
      turn->angular = body->getAngularVelocity();
    }
  }
}

bool SolidPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  auto moved = [](const btCollisionObject* o) {
    return static_cast<ObjectKind>(o->getUserIndex2()) == ObjectKind::Trigger || !o->isStaticOrKinematicObject();
  };
  return moved(oa) || moved(ob);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
  m_prediction = proxy->m_collisionFilterGroup == kGroupPasser ? 0.5f : 0.0f;
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void ConstraintSolver::Reserve(int bodies, int contacts) {
  // The solver's own body stands for everything fixed.
  Room(m_tmpSolverBodyPool, bodies + 1);
  Room(m_tmpSolverContactConstraintPool, contacts);
  Room(m_tmpSolverContactFrictionConstraintPool, contacts);
  Room(m_orderTmpConstraintPool, contacts);
  Room(m_orderFrictionConstraintPool, contacts);
}

PhysicsWorld::Impl::Impl()
    : config(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<Broadphase>()),
      solver(std::make_unique<ConstraintSolver>()),
      world(std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(), bodies)) {
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
}

PhysicsWorld::Impl::~Impl() = default;

BodyRec* PhysicsWorld::Impl::Body(BodyId id) {
  if (id.IsNull() || id.index >= bodies.size()) return nullptr;
  BodyRec& b = bodies[id.index];
  return b.alive && b.generation == id.generation ? &b : nullptr;
}

const BodyRec* PhysicsWorld::Impl::Body(BodyId id) const {
  return const_cast<Impl*>(this)->Body(id);
}

ColliderRec* PhysicsWorld::Impl::Collider(ColliderId id) {
  if (id.IsNull() || id.index >= colliders.size()) return nullptr;
  ColliderRec& c = colliders[id.index];
  return c.alive && c.generation == id.generation ? &c : nullptr;
}

const ColliderRec* PhysicsWorld::Impl::Collider(ColliderId id) const {
  return const_cast<Impl*>(this)->Collider(id);
}

uint32_t PhysicsWorld::Impl::AllocBody() {
  uint32_t index;
  if (!freeBodies.empty()) {
    index = freeBodies.back();
    freeBodies.pop_back();
  } else {
    index = static_cast<uint32_t>(bodies.size());
    bodies.emplace_back();
    stillThroughStep.push_back(0);
  }
  BodyRec& b = bodies[index];
  uint32_t generation = b.generation + 1;
  // The slot's collider list keeps its room; a new slot takes one made ahead.
  std::vector<uint32_t> colliderList = std::move(b.colliders);
  if (colliderList.capacity() == 0 && !spareColliderLists.empty()) {
    colliderList = std::move(spareColliderLists.back());
    spareColliderLists.pop_back();
  }
  colliderList.clear();
  b = BodyRec{};
  b.colliders = std::move(colliderList);
  b.generation = generation;
  b.alive = true;
  stillThroughStep[index] = 0;
  return index;
}

uint32_t PhysicsWorld::Impl::AllocCollider() {
  uint32_t index;
  if (!freeColliders.empty()) {
    index = freeColliders.back();
    freeColliders.pop_back();
  } else {
    index = static_cast<uint32_t>(colliders.size());
    colliders.emplace_back();
    colliderBriefs.emplace_back();
  }
  ColliderRec& c = colliders[index];
  uint32_t generation = c.generation + 1;
  c = ColliderRec{};
  c.generation = generation;
  c.alive = true;
  colliderBriefs[index] = ColliderBrief{generation, kNoIndex, true, false, false};
  return index;
}

btTransform PhysicsWorld::Impl::ObjectTransform(const BodyRec& b) {
  return b.rigid->getWorldTransform() * b.fromCom;
}

void PhysicsWorld::Impl::ApplyFactors(BodyRec& b) {
  auto axis = [&](int bit) { return (b.frozen & bit) ? btScalar(0) : btScalar(1); };
  b.rigid->setLinearFactor(
      btVector3(axis(freeze::kPositionX), axis(freeze::kPositionY), axis(freeze::kPositionZ)));
  b.rigid->setAngularFactor(
      btVector3(axis(freeze::kRotationX), axis(freeze::kRotationY), axis(freeze::kRotationZ)));
}

void PhysicsWorld::Impl::AddBodyToWorld(uint32_t index) {
  BodyRec& b = bodies[index];
  btRigidBody& r = *b.rigid;
  btVector3 inertia(0, 0, 0);
  if (b.kinematic) {
    r.setCollisionFlags((r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT));
    r.setMassProps(0, inertia);
    // Kinematic bodies must stay awake, or Bullet stops deriving their velocity.
    r.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(b.mass, inertia);
    // A body without solid colliders still needs finite inertia to integrate.
    if (inertia.isZero()) inertia.setValue(0.4f * b.mass, 0.4f * b.mass, 0.4f * b.mass);
    r.setMassProps(b.mass, inertia);
    r.forceActivationState(ACTIVE_TAG);
    r.setDeactivationTime(0);
  }
  r.updateInertiaTensor();
  ApplyFactors(b);
  // Friction and bounce of the first enabled solid collider stand for the whole body.
  for (uint32_t ci : b.colliders) {
    const ColliderRec& c = colliders[ci];
    if (c.enabled && !c.trigger) {
      r.setFriction(c.friction);
      r.setRestitution(c.restitution);
      break;
    }
  }
  // Bullet hands every added body the world's gravity unless told not to.
  if (b.gravity)
    r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (b.entersStaticZones)
    world->addRigidBody(&r, kGroupBody, kGroupStatic | kAnyBody | kGroupStaticTrigger | kGroupBodyTrigger);
  else
    world->addRigidBody(&r, kGroupPasser, kGroupStatic | kAnyBody | kGroupBodyTrigger);
  if (!b.gravity) r.setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::RebuildBody(uint32_t index) {
  BodyRec& b = bodies[index];
  world->removeRigidBody(b.rigid.get());
  while (b.compound->getNumChildShapes() > 0)
    b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  for (uint32_t ci : b.colliders) {
    ColliderRec& c = colliders[ci];
    c.childIndex = -1;
    if (c.trigger || !c.enabled) continue;
    c.childIndex = b.compound->getNumChildShapes();
    b.compound->addChildShape(Offset(-b.com) * c.local * Offset(c.center), c.shape.shape.get());
  }
  AddBodyToWorld(index);
}

void PhysicsWorld::Impl::SyncBodyTriggers(const BodyRec& b) {
  // Most bodies carry no trigger: neither their pose nor their colliders are
  // looked at for nothing.
  if (b.triggers == 0) return;
  std::optional<btTransform> object;
  for (uint32_t ci : b.colliders) {
    ColliderRec& c = colliders[ci];
    if (!c.trigger) continue;
    if (!object) object = ObjectTransform(b);
    btTransform t = *object * c.local * Offset(c.center);
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    if (c.inWorld) world->updateSingleAabb(c.object.get());
  }
}

void PhysicsWorld::Impl::CreateColliderObject(uint32_t index) {
  ColliderRec& c = colliders[index];
  if (c.trigger) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.shape.get());
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                (c.body == kNoIndex ? btCollisionObject::CF_STATIC_OBJECT
                                    : btCollisionObject::CF_KINEMATIC_OBJECT);
    c.object->setCollisionFlags(flags);
    // A trigger on a body moves with it and is always awake; a static one sleeps
    // between the steps it is woken for.
    c.object->forceActivationState(c.body == kNoIndex ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    c.object->setUserIndex2(static_cast<int>(ObjectKind::Trigger));
    if (c.body != kNoIndex) c.object->setIgnoreCollisionCheck(bodies[c.body].rigid.get(), true);
  } else if (c.body == kNoIndex) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.shape.get());
    info.m_friction = c.friction;
    info.m_restitution = c.restitution;
    c.object = std::make_unique<btRigidBody>(info);
    c.object->setUserIndex2(static_cast<int>(ObjectKind::StaticSolid));
  } else {
    return;  // a solid on a body lives in the body's compound
  }
  c.object->setUserIndex(static_cast<int>(index));
  btTransform t = c.body == kNoIndex ? c.local * Offset(c.center)
                                     : ObjectTransform(bodies[c.body]) * c.local * Offset(c.center);
  c.object->setWorldTransform(t);
  c.object->setInterpolationWorldTransform(t);
}

void PhysicsWorld::Impl::EnableCollider(uint32_t index) {
  ColliderRec& c = colliders[index];
  c.enabled = true;
  if (!c.object) {
    RebuildBody(c.body);
    return;
  }
  if (c.body != kNoIndex) SyncBodyTriggers(bodies[c.body]);
  if (c.trigger) {
    int group = c.body == kNoIndex ? kGroupStaticTrigger : kGroupBodyTrigger;
    int mask = c.body == kNoIndex ? kGroupBody : (kAnyBody | kGroupStatic);
    world->addCollisionObject(c.object.get(), group, mask);
    if (c.body == kNoIndex) WakeStaticTrigger(index);
  } else {
    world->addRigidBody(static_cast<btRigidBody*>(c.object.get()), kGroupStatic, kAnyBody | kGroupBodyTrigger);
  }
  c.inWorld = true;
}

void PhysicsWorld::Impl::WakeStaticTrigger(uint32_t index) {
  ColliderRec& c = colliders[index];
  c.object->forceActivationState(ACTIVE_TAG);
  bool& woken = colliderBriefs[index].wokenThisStep;
  if (!woken) wokenTriggers.push_back(index);
  woken = true;
}

void PhysicsWorld::Impl::SleepStaticTriggers() {
  // They still count as woken until the step's events are collected.
  for (uint32_t index : wokenTriggers) {
    ColliderRec& c = colliders[index];
    if (c.alive && c.trigger && c.body == kNoIndex && c.object) c.object->forceActivationState(ISLAND_SLEEPING);
  }
}

void PhysicsWorld::Impl::DisableCollider(uint32_t index) {
  ColliderRec& c = colliders[index];
  c.enabled = false;
  triggers.Forget(ColliderHandle(index));
  contacts.Forget(ColliderHandle(index));
  if (!c.object) {
    RebuildBody(c.body);
    return;
  }
  if (c.inWorld) world->removeCollisionObject(c.object.get());
  c.inWorld = false;
}

void PhysicsWorld::Impl::DropCollider(uint32_t index, bool rebuildBody) {
  ColliderRec& c = colliders[index];
  bool wasBodySolid = c.enabled && !c.object;
  triggers.Forget(ColliderHandle(index));
  contacts.Forget(ColliderHandle(index));
  if (c.object && c.inWorld) world->removeCollisionObject(c.object.get());
  c.inWorld = false;
  uint32_t body = c.body;
  if (body != kNoIndex) {
    std::erase(bodies[body].colliders, index);
    if (c.trigger) --bodies[body].triggers;
  }
  if (body != kNoIndex && wasBodySolid && rebuildBody) RebuildBody(body);
  // The compound no longer refers to the shape once rebuilt, or the body is going away.
  if (body != kNoIndex && wasBodySolid && !rebuildBody) {
    BodyRec& b = bodies[body];
    b.compound->removeChildShape(c.shape.shape.get());
  }
  c.object.reset();
  c.shape = BulletShape{};
  c.alive = false;
  colliderBriefs[index].alive = false;
  freeColliders.push_back(index);
}

uint32_t PhysicsWorld::Impl::ResolveCollider(const btCollisionObject* object, int childIndex) const {
  switch (static_cast<ObjectKind>(object->getUserIndex2())) {
    case ObjectKind::StaticSolid:
    case ObjectKind::Trigger:
      return static_cast<uint32_t>(object->getUserIndex());
    case ObjectKind::Body: {
      const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
      int n = compound->getNumChildShapes();
      if (childIndex < 0 || childIndex >= n) {
        if (n != 1) return kNoIndex;
        childIndex = 0;
      }
      return static_cast<uint32_t>(compound->getChildShape(childIndex)->getUserIndex());
    }
    case ObjectKind::Unknown:
      break;
  }
  return kNoIndex;
}

}  // namespace fs
