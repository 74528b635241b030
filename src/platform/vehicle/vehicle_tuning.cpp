/*
 * Fills in the two bus tunings; what is not set here keeps the header's defaults. The six-wheel
 * bus starts from the two-axle one and changes its mass and wheels.
 */
#include "platform/vehicle/vehicle_tuning.h"

namespace fs {

namespace {

DrivetrainTuning BusDrivetrain() {
  DrivetrainTuning d;
  // A diesel: strong low down, tailing off towards the redline.
  d.torqueCurve = {{700, 700}, {1100, 1000}, {1600, 1000}, {2200, 800}, {2600, 600}};
  d.gearRatios = {3.4f, 2.0f, 1.35f, 1.0f};
  d.reverseRatio = 3.4f;
  d.finalDrive = 4.1f;
  return d;
}

}  // namespace

VehicleTuning VehicleTuning::Bus() {
  VehicleTuning t;
  t.drivetrain = BusDrivetrain();
  const float y = 0.55f, x = 1.05f, front = 3.8f, rear = -3.4f;
  // The order counts: SixWheelBus moves entries 2 and 3, and VehicleDrive places the object
  // "Wheel2" on wheel 2.
  t.wheels = {
      {{-x, y, front}, 0.5f, true, false, false},
      {{x, y, front}, 0.5f, true, false, false},
      {{-x, y, rear}, 0.5f, false, true, true},
      {{x, y, rear}, 0.5f, false, true, true},
  };
  return t;
}

VehicleTuning VehicleTuning::SixWheelBus() {
  VehicleTuning t = Bus();
  t.massKg = 11000.0f;
  const float y = 0.55f, x = 1.05f;
  // The first rear axle moves forward from -3.4 to make room for the second at -4.0.
  t.wheels[2].connectionPoint.z = t.wheels[3].connectionPoint.z = -2.6f;
  t.wheels.push_back({{-x, y, -4.0f}, 0.5f, false, true, true});
  t.wheels.push_back({{x, y, -4.0f}, 0.5f, false, true, true});
  return t;
}

}  // namespace fs
