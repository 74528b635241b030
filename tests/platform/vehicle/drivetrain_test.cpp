/*
 * Checks the engine's torque curve and the automatic gear changes by feeding the drivetrain a
 * chosen road speed, with no physics world.
 */
#include "platform/vehicle/drivetrain.h"

#include <gtest/gtest.h>

#include "platform/vehicle/vehicle_tuning.h"

namespace fs {
namespace {

TEST(Drivetrain, TorqueCurveInterpolatesAndCutsPastTheRedline) {
  Drivetrain d(VehicleTuning::Bus().drivetrain);
  const struct {
    float rpm, torque;
  } cases[] = {{500, 700}, {700, 700}, {900, 850}, {1300, 1000}, {2400, 700}, {2600, 600}, {2700, 0}};
  for (const auto& c : cases) EXPECT_NEAR(d.TorqueAt(c.rpm), c.torque, 0.5f) << c.rpm;
}

TEST(Drivetrain, ShiftsUpWithSpeedAndBackDownWhenSlowing) {
  Drivetrain d(VehicleTuning::Bus().drivetrain);
  int gear = 1;
  // Steps of 0.25 are exact in a float, so this sweep really reaches 20 and the one below really
  // reaches 0.
  for (float v = 0; v <= 20.0f; v += 0.25f) {
    float force = d.Update(v, 1.0f, false, 0.5f);
    EXPECT_GE(d.Gear(), gear) << "never shifts down while accelerating, at " << v;
    gear = d.Gear();
    EXPECT_GT(force, 0.0f);
    EXPECT_LE(d.EngineRpm(), d.Tuning().redlineRpm) << v;
  }
  EXPECT_EQ(gear, 4);
  for (float v = 20.0f; v >= 0; v -= 0.25f) d.Update(v, 0.0f, false, 0.5f);
  EXPECT_EQ(d.Gear(), 1);
  EXPECT_EQ(d.Update(3.0f, 0.0f, false, 0.5f), 0.0f);
  // The third argument asks for reverse: throttle then gives a negative force and the gear reads
  // -1.
  EXPECT_LT(d.Update(-1.0f, 1.0f, true, 0.5f), 0.0f);
  EXPECT_EQ(d.Gear(), -1);
}

}  // namespace
}  // namespace fs
