// The fixed step of PhysicsSystem, the hand-over of its events to behaviours, and the
// engine's ray casts.

#include "platform/physics/physics_system.h"

namespace fs {

// Turns world events into engine callbacks. Runs after the step, never inside Bullet.
class PhysicsSystem::Dispatcher final : public PhysicsEventListener {
 public:
  explicit Dispatcher(PhysicsSystem& system) : m_system(system) {}

  void OnTrigger(const TriggerEvent& ev) override {
    Collider* zone = Live(ev.trigger);
    Collider* other = zone ? Live(ev.other) : nullptr;
    if (!other) return;
    m_system.m_engine->DispatchTrigger(ev.phase == TriggerPhase::Enter, *zone, *other);
  }

  void OnContact(const ContactEvent& ev) override {
    Collider* a = Live(ev.a);
    Collider* b = a ? Live(ev.b) : nullptr;
    if (!b) return;
    m_system.m_engine->DispatchCollision(*a, *b, ev.point, ev.relativeSpeedMps);
  }

 private:
  // The world still counts a collider that a handler hid a moment ago; the engine's
  // own state is what decides.
  Collider* Live(ColliderId id) const {
    Collider* c = m_system.ComponentOf(id);
    if (!c || !c->IsActiveAndEnabled() || c->Object().IsPendingDestroy()) return nullptr;
    return c;
  }

  PhysicsSystem& m_system;
};

void PhysicsSystem::FixedStep(float dtSeconds) {
  if (!m_engine) return;
  const double t0 = Now();
  Discover();
  SyncChanged();
  const double t1 = Now();
  m_world->Step(dtSeconds);
  const double t2 = Now();
  WriteBack();
  const double t3 = Now();
  Dispatcher dispatcher(*this);
  m_world->DispatchEvents(dispatcher);
  const double t4 = Now();
  m_profile.syncSeconds = t1 - t0;
  m_profile.stepSeconds = t2 - t1;
  m_profile.bulletSeconds = m_world->LastStepProfile().bulletSeconds;
  m_profile.writeSeconds = t3 - t2;
  m_profile.dispatchSeconds = t4 - t3;
}

std::optional<RayHit> PhysicsSystem::Cast(Vec3 origin, Vec3 direction, float maxDistance,
                                          uint32_t layerMask) const {
  // Colliders hidden or destroyed since the last step are still in the world; the
  // engine's state decides.
  auto live = [this](ColliderId id) {
    const Collider* c = ComponentOf(id);
    return c && c->IsActiveAndEnabled() && !c->Object().IsPendingDestroy();
  };
  std::optional<PhysicsRayHit> hit = m_world->RayCast(origin, direction, maxDistance, layerMask, live);
  if (!hit) return std::nullopt;
  Collider* c = ComponentOf(hit->collider);
  RayHit out;
  out.collider = c;
  PhysicsBody* body = c->AttachedBody();
  out.object = body ? body->Object() : c->Object();
  out.point = hit->point;
  out.normal = hit->normal;
  out.distance = hit->distance;
  return out;
}

}  // namespace fs
