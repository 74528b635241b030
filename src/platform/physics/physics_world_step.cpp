// Stepping, event collection and dispatch, and ray casts of PhysicsWorld.

#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace fs {

namespace {

// A contact point this close counts as a new touch; farther points Bullet keeps (up to
// its breaking threshold) only hold a touch that already began.
constexpr float kContactBeginSlop = 0.005f;
// A trigger is entered only on real overlap.
constexpr float kTriggerBeginDepth = 0.0f;

double Now(const std::function<double()>& clock) { return clock ? clock() : 0.0; }

}  // namespace

void PhysicsWorld::Step(float dtSeconds) {
  Impl& im = *m_impl;
  assert(!im.dispatching && "Step was called from an event handler; step after DispatchEvents");
  double t0 = Now(m_profilingClock);
  m_triggerEvents.clear();
  m_contactEvents.clear();
  m_movedBodies.clear();
  if (!(dtSeconds > 0.0f) || !std::isfinite(dtSeconds)) return;
  // Triggers on bodies follow their body before Bullet looks for overlaps.
  for (BodyRec& b : im.bodies) {
    if (!b.alive) continue;
    // A sleeping body has not moved since its triggers were placed; code that
    // moves it places them itself.
    if (b.rigid->isActive()) im.SyncBodyTriggers(b);
    b.linearBefore = b.rigid->getLinearVelocity();
    b.angularBefore = b.rigid->getAngularVelocity();
    b.awakeBefore = b.rigid->isActive();
  }
  double t1 = Now(m_profilingClock);
  im.stepping = true;
  // One internal step of exactly dtSeconds: the caller owns the fixed-step clock.
  im.world->stepSimulation(dtSeconds, 0);
  im.stepping = false;
  im.SleepStaticTriggers();
  double t2 = Now(m_profilingClock);
  for (uint32_t i = 0; i < im.bodies.size(); ++i) {
    BodyRec& b = im.bodies[i];
    if (!b.alive) continue;
    const bool awake = b.rigid->isActive();
    const bool still = !b.awakeBefore && !awake;
    im.stillThroughStep[i] = still;
    if (!still) m_movedBodies.push_back({i, b.generation});
    // Its box was taken before this step's move and nothing renews it while it sleeps.
    if (b.awakeBefore && !awake) im.world->updateSingleAabb(b.rigid.get());
  }
  CollectEvents();
  double t3 = Now(m_profilingClock);
  m_profile.bulletSeconds = t2 - t1;
  m_profile.adapterSeconds = (t1 - t0) + (t3 - t2);
}

void PhysicsWorld::CollectEvents() {
  Impl& im = *m_impl;
  im.contactScratch.clear();
  const bool settled = !im.unsettled;
  btCollisionDispatcher& dispatcher = *im.dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const int points = manifold->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    // Pairs at rest (a cone asleep on the ground or inside a zone) hold as they were:
    // the trackers are told so below instead of reading the same points again.
    if (settled && im.StillThroughStep(*o0) && im.StillThroughStep(*o1)) continue;
    auto k0 = static_cast<ObjectKind>(o0->getUserIndex2());
    auto k1 = static_cast<ObjectKind>(o1->getUserIndex2());
    if (k0 == ObjectKind::Unknown || k1 == ObjectKind::Unknown) continue;

    if (k0 == ObjectKind::Trigger || k1 == ObjectKind::Trigger) {
      if (k0 == k1) continue;
      const bool triggerFirst = k0 == ObjectKind::Trigger;
      const btCollisionObject* zone = triggerFirst ? o0 : o1;
      const btCollisionObject* other = triggerFirst ? o1 : o0;
      const uint32_t zoneIndex = static_cast<uint32_t>(zone->getUserIndex());
      // A static trigger pairs only with bodies; a body's trigger also with statics.
      for (int p = 0; p < points; ++p) {
        const btManifoldPoint& pt = manifold->getContactPoint(p);
        uint32_t otherIndex = im.ResolveCollider(other, triggerFirst ? pt.m_index1 : pt.m_index0);
        if (otherIndex == kNoIndex) continue;
        im.triggers.Observe(im.ColliderHandle(zoneIndex), im.ColliderHandle(otherIndex),
                            pt.getDistance() < kTriggerBeginDepth, 0);
      }
      continue;
    }

    // Solid pairs count when at least one side is simulated; kinematic and static
    // colliders touching each other raise nothing.
    auto simulated = [&](const btCollisionObject* o, ObjectKind k) {
      return k == ObjectKind::Body && !o->isStaticOrKinematicObject();
    };
    if (!simulated(o0, k0) && !simulated(o1, k1)) continue;
    // Most points belong to pairs already touching: those only hold the touch, and the
    // event payload is built only for a pair that may begin now.
    TouchTracker::Pair last{};
    bool lastBegins = false;
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = manifold->getContactPoint(p);
      uint32_t c0 = im.ResolveCollider(o0, pt.m_index0);
      uint32_t c1 = im.ResolveCollider(o1, pt.m_index1);
      if (c0 == kNoIndex || c1 == kNoIndex) continue;
      ColliderId a = im.ColliderHandle(c0);
      ColliderId b = im.ColliderHandle(c1);
      const btCollisionObject* objA = o0;
      const btCollisionObject* objB = o1;
      btVector3 normal = pt.m_normalWorldOnB;  // from B towards A
      if (b < a) {
        std::swap(a, b);
        std::swap(objA, objB);
        normal = -normal;
      }
      const bool canBegin = pt.getDistance() <= kContactBeginSlop;
      const TouchTracker::Pair pair{a, b};
      if (p > 0 && pair == last && (lastBegins || !canBegin)) continue;
      last = pair;
      lastBegins = canBegin;
      if (!canBegin || im.contacts.IsTouching(a, b)) {
        im.contacts.Observe(a, b, false, 0);
        continue;
      }
      btVector3 point = pt.getPositionWorldOnB();
      // Approach speed: the solver has already stopped them, so use the velocities
      // from before the step.
      auto velocityAt = [&](const btCollisionObject* o) {
        if (static_cast<ObjectKind>(o->getUserIndex2()) != ObjectKind::Body) return btVector3(0, 0, 0);
        const BodyRec& rec = im.bodies[static_cast<uint32_t>(o->getUserIndex())];
        btVector3 arm = point - rec.rigid->getCenterOfMassPosition();
        return rec.linearBefore + rec.angularBefore.cross(arm);
      };
      ContactEvent ev;
      ev.a = a;
      ev.b = b;
      ev.bodyA = im.BodyHandle(im.colliders[a.index].body);
      ev.bodyB = im.BodyHandle(im.colliders[b.index].body);
      ev.point = FromBt(point);
      ev.normal = FromBt(normal);
      ev.relativeSpeedMps = (velocityAt(objA) - velocityAt(objB)).length();
      im.contacts.Observe(a, b, true, static_cast<uint32_t>(im.contactScratch.size()));
      im.contactScratch.push_back(ev);
    }
  }

  // Nothing is at rest on the first step after the world was unsettled.
  auto unchanged = [&im, settled](const TouchTracker::Pair& p) {
    return settled && im.StillThroughStep(p.first) && im.StillThroughStep(p.second);
  };
  // Pairs at rest are set aside by the trackers until one of their colliders
  // may have changed: those of the bodies that moved (or woke, or fell asleep)
  // in this step and the static triggers woken for it.
  if (!settled) {
    im.triggers.WakeAll();
    im.contacts.WakeAll();
  } else {
    auto wake = [&im](uint32_t collider) {
      const ColliderId id = im.ColliderHandle(collider);
      im.triggers.Wake(id);
      im.contacts.Wake(id);
    };
    for (const BodyId& moved : m_movedBodies)
      for (uint32_t collider : im.bodies[moved.index].colliders) wake(collider);
    for (uint32_t collider : im.wokenTriggers) wake(collider);
  }
  const auto& triggerChanges = im.triggers.ResolveSettling(unchanged);
  for (bool enters : {false, true}) {
    for (const TouchTracker::Transition& t : triggerChanges) {
      if (t.begins != enters) continue;
      TriggerEvent ev;
      ev.phase = enters ? TriggerPhase::Enter : TriggerPhase::Exit;
      ev.trigger = t.pair.first;
      ev.other = t.pair.second;
      ev.otherBody = im.BodyHandle(im.colliders[t.pair.second.index].body);
      m_triggerEvents.push_back(ev);
    }
  }
  for (const TouchTracker::Transition& t : im.contacts.ResolveSettling(unchanged))
    if (t.begins) m_contactEvents.push_back(im.contactScratch[t.payload]);
  for (uint32_t index : im.wokenTriggers) im.colliderBriefs[index].wokenThisStep = false;
  im.wokenTriggers.clear();
  im.unsettled = false;
}

void PhysicsWorld::DispatchEvents(PhysicsEventListener& listener) {
  Impl& im = *m_impl;
  double t0 = Now(m_profilingClock);
  im.dispatching = true;
  auto live = [&](ColliderId id) {
    const ColliderRec* c = im.Collider(id);
    return c && c->enabled;
  };
  // Indexes, not iterators: handlers may add colliders, which is fine, but never Step.
  for (size_t i = 0; i < m_triggerEvents.size(); ++i) {
    TriggerEvent ev = m_triggerEvents[i];
    if (live(ev.trigger) && live(ev.other)) listener.OnTrigger(ev);
  }
  for (size_t i = 0; i < m_contactEvents.size(); ++i) {
    ContactEvent ev = m_contactEvents[i];
    if (live(ev.a) && live(ev.b)) listener.OnContact(ev);
  }
  im.dispatching = false;
  m_profile.dispatchSeconds = Now(m_profilingClock) - t0;
}

namespace {

// Nearest hit that passes the layer mask and the trigger setting; filters per collider,
// so a body's colliders on different layers are told apart through the compound child.
struct LayeredRayCallback : btCollisionWorld::ClosestRayResultCallback {
  LayeredRayCallback(const PhysicsWorld::Impl& impl, const btVector3& from, const btVector3& to,
                     uint32_t mask, bool hitTriggers, const std::function<bool(ColliderId)>& accept)
      : ClosestRayResultCallback(from, to), m_impl(impl), m_mask(mask), m_hitTriggers(hitTriggers),
        m_accept(accept) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto kind = static_cast<ObjectKind>(object->getUserIndex2());
    if (kind == ObjectKind::Unknown) return false;
    if (kind == ObjectKind::Trigger && !m_hitTriggers) return false;
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    uint32_t index = m_impl.ResolveCollider(result.m_collisionObject, child);
    if (index == kNoIndex) return m_closestHitFraction;
    const ColliderRec& c = m_impl.colliders[index];
    if (!(m_mask & (1u << c.layer))) return m_closestHitFraction;
    if (m_accept && !m_accept(m_impl.ColliderHandle(index))) return m_closestHitFraction;
    m_collider = index;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
  }

  const PhysicsWorld::Impl& m_impl;
  uint32_t m_mask;
  bool m_hitTriggers;
  const std::function<bool(ColliderId)>& m_accept;
  uint32_t m_collider = kNoIndex;
};

}  // namespace

std::optional<PhysicsRayHit> PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask,
                                            const std::function<bool(ColliderId)>& accept) const {
  Vec3 dir = Normalize(direction);
  if (Length(dir) < 0.5f || !(maxDistance > 0.0f)) return std::nullopt;
  // Bullet needs an end point; "unlimited" becomes far beyond any level.
  constexpr float kFarMeters = 1.0e5f;
  float length = std::isfinite(maxDistance) ? std::min(maxDistance, kFarMeters) : kFarMeters;
  btVector3 from = ToBt(origin);
  btVector3 to = ToBt(origin + dir * length);
  LayeredRayCallback callback(*m_impl, from, to, layerMask, m_settings.queriesHitTriggers, accept);
  // Bullet's default convex ray test is approximate by centimetres; GJK is exact.
  callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  m_impl->world->rayTest(from, to, callback);
  if (!callback.hasHit() || callback.m_collider == kNoIndex) return std::nullopt;
  PhysicsRayHit hit;
  hit.collider = m_impl->ColliderHandle(callback.m_collider);
  hit.body = m_impl->BodyHandle(m_impl->colliders[callback.m_collider].body);
  hit.point = FromBt(callback.m_hitPointWorld);
  hit.normal = FromBt(callback.m_hitNormalWorld.normalized());
  hit.distance = callback.m_closestHitFraction * length;
  return hit;
}

}  // namespace fs
