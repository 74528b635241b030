#pragma once
// Engine and automatic gearbox of a vehicle: turns a throttle and the road speed into a
// drive force at the wheels. Pure arithmetic, stepped by the vehicle controller.

#include <vector>

#include "platform/engine/math.h"

namespace fs {

struct DrivetrainTuning {
  // Engine torque curve: (rpm, newton-metres), rising rpm; linear between points,
  // flat outside, nothing past the redline.
  std::vector<Vec2> torqueCurve;
  std::vector<float> gearRatios;  // forward gears, first to top
  float reverseRatio = 4.0f;
  float finalDrive = 4.0f;
  float idleRpm = 700.0f;
  float redlineRpm = 2600.0f;
  float shiftUpRpm = 2100.0f;
  float shiftDownRpm = 1100.0f;
};

class Drivetrain {
public:
  explicit Drivetrain(DrivetrainTuning tuning);

  // One step: picks the gear for the speed, then returns the total drive force in
  // newtons along the vehicle's forward axis (negative when reversing).
  // forwardSpeedMps is signed; throttle is 0..1; reverse selects the reverse gear.
  float Update(float forwardSpeedMps, float throttle, bool reverse, float wheelRadiusM);

  float TorqueAt(float rpm) const;
  // 1..number of gears forward, -1 reverse.
  int Gear() const { return m_gear; }
  float EngineRpm() const { return m_rpm; }
  const DrivetrainTuning& Tuning() const { return m_tuning; }

private:
  float RpmFor(float speedMps, float ratio, float wheelRadiusM) const;

  DrivetrainTuning m_tuning;
  int m_gear = 1;
  float m_rpm = 0.0f;
};

}  // namespace fs
