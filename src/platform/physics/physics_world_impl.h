#pragma once
// Internals of PhysicsWorld shared by its source files: the Bullet objects, the slot
// tables behind the handles, and the helpers that keep Bullet's world in step with them.
// Only the physics adapter includes this.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/bullet_shape.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/touch_tracker.h"

namespace fs {

inline constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
inline constexpr int kContactLingerSteps = 30;  // half a second at 60 steps a second

// Stored in btCollisionObject::userIndex2; userIndex holds the slot index.
enum class ObjectKind : int { Unknown = 0, Body = 1, StaticSolid = 2, Trigger = 3 };

// Broadphase groups: static triggers pair only with bodies that enter them, body
// triggers with every body and static solids, and static objects never with each other.
enum CollisionGroup : int {
  kGroupStatic = 1 << 0,
  kGroupBody = 1 << 1,
  kGroupPasser = 1 << 2,  // a body that static triggers do not hear of
  kGroupStaticTrigger = 1 << 6,
  kGroupBodyTrigger = 1 << 7,
};
inline constexpr int kAnyBody = kGroupBody | kGroupPasser;

struct ColliderRec {
  uint32_t generation = 0;
  bool alive = false;
  bool enabled = false;
  bool trigger = false;
  bool inWorld = false;  // its own object (static or trigger) is in Bullet's world
  int layer = 0;
  int childIndex = -1;  // place in the body's compound while enabled, solids on bodies
  uint32_t body = kNoIndex;
  uint64_t userData = 0;
  float friction = 0.6f;
  float restitution = 0.0f;
  btVector3 center{0, 0, 0};
  // The collider's pose: relative to its body's frame, or in the world when static.
  btTransform local = btTransform::getIdentity();
  BulletShape shape;
  std::unique_ptr<btCollisionObject> object;  // static solids and triggers only
};

struct BodyRec {
  uint32_t generation = 0;
  bool alive = false;
  bool kinematic = false;
  bool gravity = true;
  bool entersStaticZones = true;
  uint8_t frozen = 0;
  float mass = 1.0f;
  bool awakeBefore = false;  // awake when the current step began
  uint64_t userData = 0;
  btVector3 com{0, 0, 0};
  // The centre-of-mass frame from the object's and back, as Offset(com) and
  // Offset(-com) make them: made once, asked for at every move.
  btTransform toCom = btTransform::getIdentity(), fromCom = btTransform::getIdentity();
  // Velocities before the current step, for the approach speed of new contacts.
  btVector3 linearBefore{0, 0, 0};
  btVector3 angularBefore{0, 0, 0};
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;  // its transform is the centre-of-mass frame
  std::vector<uint32_t> colliders;
  uint32_t triggers = 0;  // how many of its colliders are triggers
  std::vector<btActionInterface*> actions;
  // The turn Bullet last worked out for a kinematic body between two steps at
  // the same heading (a car going straight or standing): the angle between
  // two poses is the costly part of its velocity, and between the same two
  // headings it comes out the same each time.
  struct SameTurn {
    bool valid = false;
    btScalar step = 0;
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
    btVector3 angular{0, 0, 0};
  } sameTurn;
};

// Bullet's world, except that bodies asleep are not integrated ahead. Bullet
// damps and predicts every movable body each step, asleep or not; a sleeping
// body has no velocity, so that work changes nothing but its predicted pose,
// which nothing reads before the body is awake again and predicted afresh.
//
// And a kinematic body that keeps its heading from one step to the next (a car
// going straight, parked or queued) is given the turn Bullet worked out the
// last time it kept that heading, and its speed as Bullet works it out.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config, std::vector<BodyRec>& bodies)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_bodies(bodies) {}

protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
  void saveKinematicState(btScalar timeStep) override;

private:
  std::vector<BodyRec>& m_bodies;
};

// Pairs of solids neither of which the world moves (kinematic or static)
// push nothing and raise nothing, so the broadphase never hands them to the
// narrowphase; triggers keep all their pairs.
struct SolidPairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Bullet's broadphase, except that a passer's box (traffic) reaches half its
// size ahead in the broadphase: a car at town speed then finds its new
// neighbours every few steps instead of searching both trees every step. Other
// bodies keep tight boxes, so the pairs the bus and the cones make, and the
// order they are made in, stay as they were.
class Broadphase final : public btDbvtBroadphase {
public:
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
};

// Bullet's solver, with room made ahead in its working lists: they grow to the
// largest batch of bodies and contact points solved yet, which a car nudged into
// a cone mid-level would raise.
class ConstraintSolver final : public btSequentialImpulseConstraintSolver {
public:
  void Reserve(int bodies, int contacts);
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Declared in construction order; destroyed in reverse.
  SolidPairFilter pairFilter;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<Broadphase> broadphase;
  std::unique_ptr<ConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> world;

  std::vector<BodyRec> bodies;
  std::vector<ColliderRec> colliders;
  // What telling the pairs at rest apart needs, read for every held pair each step:
  // in small arrays beside the records, which would cost a cache miss apiece.
  struct ColliderBrief {
    uint32_t generation = 0;
    uint32_t body = kNoIndex;
    bool alive = false;
    bool trigger = false;
    bool wokenThisStep = false;  // a static trigger awake for the current step
  };
  std::vector<ColliderBrief> colliderBriefs;  // by collider slot
  // Asleep when the step began and after it, by body slot.
  std::vector<uint8_t> stillThroughStep;
  std::vector<uint32_t> freeBodies;
  std::vector<uint32_t> freeColliders;
  // Collider lists with room, for body slots not made yet (Reserve).
  std::vector<std::vector<uint32_t>> spareColliderLists;
  TouchTracker triggers;
  // Contacts raise only begins, so a short linger costs nothing and keeps a cone that
  // is shoved along one touch.
  TouchTracker contacts{kContactLingerSteps};
  std::vector<ContactEvent> contactScratch;
  // Static triggers awake for the coming step only (just placed, moved or enabled).
  std::vector<uint32_t> wokenTriggers;
  // A collider was moved since the last step without waking what it touches: every
  // contact point is looked at in this step.
  bool unsettled = false;
  bool stepping = false;
  bool dispatching = false;

  BodyRec* Body(BodyId id);
  const BodyRec* Body(BodyId id) const;
  ColliderRec* Collider(ColliderId id);
  const ColliderRec* Collider(ColliderId id) const;
  ColliderId ColliderHandle(uint32_t index) const { return {index, colliders[index].generation}; }
  BodyId BodyHandle(uint32_t index) const {
    return index == kNoIndex ? BodyId{} : BodyId{index, bodies[index].generation};
  }
  uint32_t AllocBody();
  uint32_t AllocCollider();

  static btTransform ObjectTransform(const BodyRec& b);
  void AddBodyToWorld(uint32_t body);
  void ApplyFactors(BodyRec& b);
  // Puts the body's enabled solid colliders into its compound and refreshes its mass
  // properties; the body is taken out of Bullet's world and put back, which drops its
  // cached pairs so no contact point keeps a stale child index.
  void RebuildBody(uint32_t body);
  void SyncBodyTriggers(const BodyRec& b);
  // A static trigger sleeps, so Bullet skips its pairs with sleeping bodies and keeps
  // their last contact points: a body at rest inside stays inside at no cost. Woken
  // for one step whenever its pairs must be looked at again.
  void WakeStaticTrigger(uint32_t collider);
  void SleepStaticTriggers();
  // Neither processed by Bullet in the current step nor awake after it, so the contact
  // points of its pairs with other such objects are those of the last step: a body
  // asleep throughout, a static solid, a static trigger not woken.
  // Asked of both sides of every manifold each step: in the header.
  bool StillThroughStep(const btCollisionObject& object) const {
    const auto index = static_cast<uint32_t>(object.getUserIndex());
    switch (static_cast<ObjectKind>(object.getUserIndex2())) {
      case ObjectKind::Body:
        return stillThroughStep[index] != 0;
      case ObjectKind::StaticSolid:
        return true;
      case ObjectKind::Trigger: {
        const ColliderBrief& c = colliderBriefs[index];
        return c.body == kNoIndex && !c.wokenThisStep;
      }
      case ObjectKind::Unknown:
        break;
    }
    return false;
  }
  bool StillThroughStep(ColliderId collider) const {
    if (collider.index >= colliderBriefs.size()) return false;
    const ColliderBrief& c = colliderBriefs[collider.index];
    if (!c.alive || c.generation != collider.generation) return false;
    if (c.body == kNoIndex) return c.trigger ? !c.wokenThisStep : true;
    if (c.trigger) return false;
    return stillThroughStep[c.body] != 0;
  }
  void CreateColliderObject(uint32_t collider);
  void EnableCollider(uint32_t collider);
  void DisableCollider(uint32_t collider);
  void DropCollider(uint32_t collider, bool rebuildBody);

  // The collider a contact point belongs to, from the object and its child index.
  uint32_t ResolveCollider(const btCollisionObject* object, int childIndex) const;
};

}  // namespace fs
