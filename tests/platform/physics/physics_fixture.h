/*
 * Gives each physics test a fresh world with a static ground and a fixed step of 1/60 s. Simulate
 * drives everything: it runs the test's own moves, steps the world, then dispatches events into
 * the listener, whose lists the test reads afterwards. The lists grow over successive calls until
 * a test clears them.
 */
#pragma once
// A flat ground and helpers for the physics tests, plus a listener that records the
// events handed out after each step.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/physics/physics_world.h"

namespace fs::test {

inline constexpr float kDt = 1.0f / 60.0f;

class RecordingListener : public PhysicsEventListener {
public:
  void OnTrigger(const TriggerEvent& e) override {
    // Stored before the callback runs, so a callback that counts triggers already sees this one.
    triggers.push_back(e);
    if (onTrigger) onTrigger(e);
  }
  void OnContact(const ContactEvent& e) override { contacts.push_back(e); }

  int Count(TriggerPhase phase, ColliderId zone) const {
    int n = 0;
    for (const auto& e : triggers) n += e.phase == phase && e.trigger == zone;
    return n;
  }
  std::vector<TriggerEvent> triggers;
  std::vector<ContactEvent> contacts;
  std::function<void(const TriggerEvent&)> onTrigger;
};

inline ColliderDesc Box(Vec3 halfExtents, bool trigger = false, int layer = 0) {
  ColliderDesc d;
  d.shape = ShapeKind::Box;
  d.halfExtents = halfExtents;
  d.isTrigger = trigger;
  d.layer = layer;
  return d;
}

inline Pose At(Vec3 p) { return {p, Quat::Identity()}; }

class PhysicsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The empty body handle makes the collider static. Its centre is half a metre down and its
    // half height 0.5, so the surface lies at y = 0.
    ground = world.AddCollider({}, Box({50, 0.5f, 50}), At({0, -0.5f, 0}));
    ASSERT_FALSE(ground.IsNull());
  }

  // Steps and dispatches; `each` runs before every step (code moving things).
  void Simulate(int steps, const std::function<void(int)>& each = {}) {
    for (int i = 0; i < steps; ++i) {
      if (each) each(i);
      world.Step(kDt);
      world.DispatchEvents(events);
    }
  }

  struct Made {
    BodyId body;
    ColliderId collider;
  };
  Made MakeBox(Vec3 center, Vec3 half, float mass = 1.0f, bool kinematic = false) {
    BodyDesc bd;
    bd.position = center;
    bd.mass = mass;
    bd.kinematic = kinematic;
    Made m;
    m.body = world.CreateBody(bd);
    // Body and collider share one pose, which centres the box on the body's origin.
    m.collider = world.AddCollider(m.body, Box(half), At(center));
    return m;
  }

  PhysicsWorld world;
  RecordingListener events;
  ColliderId ground;
};

}  // namespace fs::test
