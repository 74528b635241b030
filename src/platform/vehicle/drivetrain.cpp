/*
 * Turns road speed and throttle into a signed drive force. An update settles the gear first,
 * derives engine speed from the wheels through that gear, then multiplies the torque found there
 * back out to the wheels. The gear carries over between updates, while engine speed is computed
 * afresh.
 */
#include "platform/vehicle/drivetrain.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace fs {

Drivetrain::Drivetrain(DrivetrainTuning tuning) : m_tuning(std::move(tuning)) {
  assert(!m_tuning.gearRatios.empty() && "DrivetrainTuning needs at least one forward gear");
  assert(!m_tuning.torqueCurve.empty() && "DrivetrainTuning needs a torque curve");
  m_rpm = m_tuning.idleRpm;
}

float Drivetrain::TorqueAt(float rpm) const {
  const auto& curve = m_tuning.torqueCurve;
  // Tested before the flat end of the curve, so a curve reaching past the redline still gives
  // nothing there.
  if (curve.empty() || rpm > m_tuning.redlineRpm) return 0.0f;
  if (rpm <= curve.front().x) return curve.front().y;
  for (size_t i = 1; i < curve.size(); ++i) {
    if (rpm <= curve[i].x) {
      float t = (rpm - curve[i - 1].x) / std::max(1e-3f, curve[i].x - curve[i - 1].x);
      return curve[i - 1].y + (curve[i].y - curve[i - 1].y) * t;
    }
  }
  return curve.back().y;
}

float Drivetrain::RpmFor(float speedMps, float ratio, float wheelRadiusM) const {
  float wheelRpm = std::fabs(speedMps) / std::max(0.05f, wheelRadiusM) * 60.0f / (2.0f * kPi);
  // At a standstill the wheels give 0 rpm; the idle floor still lets the engine pull away.
  return std::max(m_tuning.idleRpm, wheelRpm * ratio * m_tuning.finalDrive);
}

float Drivetrain::Update(float forwardSpeedMps, float throttle, bool reverse, float wheelRadiusM) {
  throttle = std::clamp(throttle, 0.0f, 1.0f);
  const int gears = static_cast<int>(m_tuning.gearRatios.size());
  if (reverse) {
    m_gear = -1;
  } else {
    if (m_gear < 1) m_gear = 1;
    // Shift one gear per step at most, up while over the shift point and down while
    // under it, like a simple automatic.
    float rpm = RpmFor(forwardSpeedMps, m_tuning.gearRatios[size_t(m_gear - 1)], wheelRadiusM);
    if (rpm > m_tuning.shiftUpRpm && m_gear < gears) {
      ++m_gear;
    } else if (m_gear > 1) {
      float lower = RpmFor(forwardSpeedMps, m_tuning.gearRatios[size_t(m_gear - 2)], wheelRadiusM);
      // The lower gear must land under the shift-up point, or the next update would shift back.
      // With ratios 4 and 2 and default shift points, 1080 rpm would become 2160, so the gear
      // stays.
      if (lower < m_tuning.shiftUpRpm && rpm < m_tuning.shiftDownRpm) --m_gear;
    }
  }
  float ratio = m_gear < 0 ? m_tuning.reverseRatio : m_tuning.gearRatios[size_t(m_gear - 1)];
  m_rpm = RpmFor(forwardSpeedMps, ratio, wheelRadiusM);
  float force = TorqueAt(m_rpm) * ratio * m_tuning.finalDrive / std::max(0.05f, wheelRadiusM) * throttle;
  return m_gear < 0 ? -force : force;
}

}  // namespace fs
