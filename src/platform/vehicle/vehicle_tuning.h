#pragma once
// Settings of a raycast vehicle, with the bus the game drives as the default.

#include <vector>

#include "platform/engine/math.h"
#include "platform/vehicle/drivetrain.h"

namespace fs {

struct WheelDesc {
  Vec3 connectionPoint;  // where the suspension meets the body, in the body's frame
  float radiusM = 0.5f;
  bool steers = false;
  bool driven = false;
  bool handbrake = false;
};

struct VehicleTuning {
  float massKg = 9000.0f;
  Vec3 centerOfMass{0, 0.9f, 0};  // low, so the bus leans but does not roll over
  Vec3 bodyHalfExtents{1.25f, 1.4f, 5.5f};
  Vec3 bodyCenter{0, 1.45f, 0};  // the body box's centre: bumpers 0.3 m above the road
  std::vector<WheelDesc> wheels;

  float suspensionRestLengthM = 0.35f;
  float suspensionStiffness = 40.0f;  // per unit of mass, as Bullet scales it
  float suspensionCompression = 4.0f;
  float suspensionDamping = 5.0f;
  float maxSuspensionTravelCm = 30.0f;
  float frictionSlip = 2.0f;
  float rollInfluence = 0.05f;

  DrivetrainTuning drivetrain;
  float maxSpeedMps = 19.5f;  // 70 km/h, governed
  float maxReverseSpeedMps = 5.0f;
  float brakeForceN = 90000.0f;
  float handbrakeForceN = 60000.0f;
  float coastBrakeForceN = 3000.0f;  // engine braking and rolling resistance
  float dragCoefficient = 3.0f;      // newtons per (m/s)^2
  // Steering angle at rest and at top speed; in between it narrows linearly.
  float maxSteerDegrees = 35.0f;
  float maxSteerDegreesAtTopSpeed = 7.0f;
  float steerDegreesPerSecond = 70.0f;

  // A two-axle city bus: front wheels steer, rear wheels drive.
  static VehicleTuning Bus();
  // The same bus with a second rear axle: six wheels.
  static VehicleTuning SixWheelBus();
};

}  // namespace fs
