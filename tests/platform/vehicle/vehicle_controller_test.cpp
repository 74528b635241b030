/*
 * Drives a simulated bus with scripted throttle, steering and brake, and checks what the physics
 * gives back: speed, gear, tilt, wheel contact and position. Most tests go through the fixture,
 * whose Drive takes either one fixed input or a function asked again as the run goes on. State
 * carries over between the Drive calls of one test, so a later phase starts with the speed the
 * earlier one left. The determinism test builds its own world instead, so that two runs share
 * nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bus_fixture.h"

namespace fs::test {
namespace {

using VehicleControllerTest = BusFixture;

TEST_F(VehicleControllerTest, ReachesBusTopSpeedAndHoldsItStraightAndLevel) {
  Drive(6.0f, Throttle(1));
  float after6s = bus->SpeedMps();
  EXPECT_GT(after6s, 8.0f);
  EXPECT_LT(after6s, 17.0f) << "a bus, not a sports car";
  EXPECT_GT(bus->Gear(), 1);
  // Continues the same run, 20 seconds of full throttle in all, so the speed has levelled off
  // before it is held to the tuning's maximum.
  Drive(14.0f, Throttle(1));
  EXPECT_NEAR(bus->SpeedMps(), VehicleTuning::Bus().maxSpeedMps, 0.7f);
  EXPECT_NEAR(BusPose().position.x, 0.0f, 0.5f);
  EXPECT_LT(TiltDegrees(), 2.0f);
  for (int w = 0; w < bus->WheelCount(); ++w) EXPECT_TRUE(bus->WheelOnGround(w)) << w;
}

TEST_F(VehicleControllerTest, StaysUprightWeavingAtTopSpeedAndSteersLessThere) {
  EXPECT_NEAR(bus->MaxSteerDegreesNow(), 35.0f, 0.5f);
  Drive(20.0f, Throttle(1));
  EXPECT_LT(bus->MaxSteerDegreesNow(), 10.0f);
  float worstTilt = 0;
  Drive(12.0f, [&](int i) {
    worstTilt = std::max(worstTilt, TiltDegrees());
    // Full lock changes side after 120 calls: steps 0 to 119 steer -1, steps 120 to 239 steer +1.
    // Tilt is sampled inside the callback because the worst lean comes during the weave, not at
    // its end.
    return Throttle(1, (i / 120) % 2 ? 1.0f : -1.0f);
  });
  EXPECT_LT(worstTilt, 8.0f);
  EXPECT_GT(bus->SpeedMps(), 15.0f);
}

TEST_F(VehicleControllerTest, BrakesStopItAndReverseBacksUp) {
  Drive(20.0f, Throttle(1));
  // Taken once the bus is at speed, so the 45 m limit covers the braking distance and not the
  // run-up.
  float startZ = BusPose().position.z;
  VehicleInput brake;
  brake.brake = 1;
  Drive(6.0f, brake);
  EXPECT_NEAR(bus->SpeedMps(), 0.0f, 0.1f);
  EXPECT_LT(BusPose().position.z - startZ, 45.0f);
  Drive(4.0f, Throttle(-1));
  EXPECT_LT(bus->SpeedMps(), -2.0f);
  EXPECT_EQ(bus->Gear(), -1);
}

TEST_F(VehicleControllerTest, NoDriveWithTheEngineStoppedOrWithoutFuel) {
  bus->StopEngine();
  EXPECT_FALSE(bus->EngineRunning());
  Drive(3.0f, Throttle(1));
  EXPECT_LT(std::fabs(bus->SpeedMps()), 0.1f);
  bus->StartEngine();
  // The engine runs again here, so the empty fuel input alone must hold the bus still.
  bus->SetFuelInput(0.0f);
  Drive(3.0f, Throttle(1));
  EXPECT_LT(std::fabs(bus->SpeedMps()), 0.1f);
  bus->SetFuelInput(1.0f);
  Drive(3.0f, Throttle(1));
  EXPECT_GT(bus->SpeedMps(), 3.0f);
  // Stopping while moving lets it roll on, slowing, with the pedal still down.
  float rolling = bus->SpeedMps();
  bus->StopEngine();
  float last = rolling;
  Drive(6.0f, [&](int) {
    // Speed may not rise from one call to the next; 1e-3 leaves room for float noise. Full
    // throttle stays on to show that the pedal does nothing without the engine.
    EXPECT_LE(bus->SpeedMps(), last + 1e-3f);
    last = bus->SpeedMps();
    return Throttle(1);
  });
  EXPECT_LT(bus->SpeedMps(), 0.8f * rolling);
}

TEST_F(VehicleControllerTest, SixWheelsDriveAsWell) {
  MakeBus(VehicleTuning::SixWheelBus());
  // An assert, because wheel index 5 below exists only with six wheels.
  ASSERT_EQ(bus->WheelCount(), 6);
  Drive(8.0f, Throttle(1));
  EXPECT_GT(bus->SpeedMps(), 8.0f);
  EXPECT_LT(TiltDegrees(), 2.0f);
  Pose wheel = bus->WheelPose(5);
  EXPECT_NEAR(wheel.position.y, 0.5f, 0.1f);  // its centre, one radius above ground
}

TEST_F(VehicleControllerTest, KinematicBusIgnoresInputAndDeadBodyMakesItQuiet) {
  world->SetKinematic(body, true);
  world->SetFrozenAxes(body, freeze::kAll);
  Pose before = BusPose();
  Drive(2.0f, Throttle(1));
  EXPECT_EQ(BusPose().position, before.position);
  // The controller outlives its body here, and its queries must then answer zero speed and a zero
  // position.
  world->DestroyBody(body);
  Drive(1.0f, Throttle(1));  // nothing to drive, nothing breaks
  EXPECT_EQ(bus->SpeedMps(), 0.0f);
  EXPECT_EQ(bus->WheelPose(0).position, (Vec3{}));
}

TEST_F(VehicleControllerTest, KinematicFrozenBusFollowsCodeAgainstGravityAndAPush) {
  world->SetKinematic(body, true);
  world->SetFrozenAxes(body, freeze::kAll);
  BodyDesc bd;
  bd.position = {0, 1.5f, 10};
  bd.mass = 800;
  BodyId ram = world->CreateBody(bd);
  ColliderDesc box;
  box.halfExtents = {0.5f, 0.5f, 0.5f};
  (void)world->AddCollider(ram, box, {bd.position, {}});
  for (int i = 0; i < 120; ++i) {
    // Set again before each step, so that contact with the bus cannot use up the ram's push.
    world->SetVelocity(ram, {0, 0, -6});
    // The target moves 0.01 m a step, so z ends at 0.01 * 120 = 1.2. Its x and y never change,
    // which is why they are compared exactly below.
    world->MoveKinematic(body, {{0, 1.0f, 0.01f * float(i + 1)}, {}});
    world->Step(kDt);
  }
  EXPECT_EQ(BusPose().position.x, 0.0f);
  EXPECT_EQ(BusPose().position.y, 1.0f);
  EXPECT_NEAR(BusPose().position.z, 1.2f, 1e-4f);
  EXPECT_EQ(BusPose().rotation, Quat::Identity());
  EXPECT_LT(world->GetBodyPose(ram).position.z, 7.5f) << "the ram reached the bus";
}

// Drives a fresh bus through a fixed pattern and returns where it ends.
Pose DrivePattern() {
  PhysicsWorld w;
  ColliderDesc ground;
  // A half height of 0.5 centred at y = -0.5 puts the top of the ground at y = 0.
  ground.halfExtents = {600, 0.5f, 600};
  (void)w.AddCollider({}, ground, {{0, -0.5f, 0}, {}});
  VehicleTuning tuning = VehicleTuning::Bus();
  BodyId b = CreateVehicleBody(w, tuning, {{0, 0.3f, 0}, {}});
  VehicleController v(w, b, tuning);
  for (int i = 0; i < 600; ++i) {
    v.SetInput(Throttle(1, std::sin(float(i) * 0.02f)));
    w.Step(kDt);
  }
  return w.GetBodyPose(b);
}

TEST(VehicleDeterminism, SameInputsGiveTheSamePositions) {
  Pose a = DrivePattern();
  Pose b = DrivePattern();
  // Compares bytes, so even a difference in the last bit of a float fails.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(Pose)), 0);
  // Two buses that never moved would match as well; this rules that out.
  EXPECT_GT(Length(a.position), 30.0f);
}

}  // namespace
}  // namespace fs::test
