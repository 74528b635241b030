/*
 * Gives each test its own physics world, with a ground box whose top is at y = 0 and a bus placed
 * just above it. Drive sets the input, steps the world and gathers trigger events, after which a
 * test reads the pose, the tilt or the controller.
 */
#pragma once
// A bus on a wide flat ground, facing +z, with helpers to drive it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/vehicle/vehicle_controller.h"

namespace fs::test {

inline constexpr float kDt = 1.0f / 60.0f;

class BusFixture : public ::testing::Test {
protected:
  void SetUp() override { MakeBus(VehicleTuning::Bus()); }

  void MakeBus(const VehicleTuning& tuning) {
    // The controller was built on the old world, so it is destroyed before that world is replaced.
    bus.reset();
    world = std::make_unique<PhysicsWorld>();
    ColliderDesc ground;
    ground.halfExtents = {600, 0.5f, 600};
    (void)world->AddCollider({}, ground, {{0, -0.5f, 0}, {}});
    body = CreateVehicleBody(*world, tuning, {{0, 0.3f, 0}, {}}, &chassis);
    bus = std::make_unique<VehicleController>(*world, body, tuning);
  }

  // Steps with an input computed before each step; collects what was dispatched.
  void Drive(float seconds, const std::function<VehicleInput(int)>& input) {
    // Rounded rather than cut, so 12 s gives 720 steps even if the division lands just below it.
    int steps = int(seconds / kDt + 0.5f);
    for (int i = 0; i < steps; ++i) {
      bus->SetInput(input(i));
      world->Step(kDt);
      for (const TriggerEvent& e : world->TriggerEvents()) triggers.push_back(e);
    }
  }
  void Drive(float seconds, VehicleInput input) {
    Drive(seconds, [=](int) { return input; });
  }

  Pose BusPose() const { return world->GetBodyPose(body); }
  float TiltDegrees() const {
    Vec3 up = BusPose().rotation.Rotate(Vec3::Up());
    return std::acos(std::clamp(up.y, -1.0f, 1.0f)) * kRadToDeg;
  }

  std::unique_ptr<PhysicsWorld> world;
  BodyId body;
  ColliderId chassis;
  std::unique_ptr<VehicleController> bus;
  std::vector<TriggerEvent> triggers;
};

inline VehicleInput Throttle(float throttle, float steer = 0.0f) {
  VehicleInput in;
  in.throttle = throttle;
  in.steer = steer;
  return in;
}

}  // namespace fs::test
