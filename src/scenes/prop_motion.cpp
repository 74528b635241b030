/*
 * Moves a barrier arm towards its open or shut angle and sways water about its rest place, frame
 * by frame.
 */
#include "scenes/prop_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/animator.h"

namespace scenes {

void BarrierSwing::Update() {
  const float dt = GetEngine().GetTime().DeltaTime();
  const auto* animator = Object().GetComponent<fs::Animator>();
  const bool open = animator && animator->CurrentState() == "Open";
  const float target = open ? kOpenDegrees : 0.0f;
  const float before = m_angle;
  const float step = kDegreesPerSecond * dt;
  // Clamping at the target prevents overshoot; a full swing takes 80 / 70, about 1.14 s, and a
  // reversal midway continues from the current angle.
  m_angle = m_angle < target ? std::min(target, m_angle + step) : std::max(target, m_angle - step);
  if (arm && m_angle != before) arm.SetLocalEulerAngles({0, 0, m_angle});
}

// Update offsets from this fixed place, so the sway never accumulates.
void WaterDrift::Start() { m_rest = Object().LocalPosition(); }

void WaterDrift::Update() {
  m_seconds += GetEngine().GetTime().DeltaTime();
  const float drift = std::sin(m_seconds * 2 * fs::kPi / driftPeriodSeconds) * driftM;
  const float swell = std::sin(m_seconds * 2 * fs::kPi / swellPeriodSeconds) * swellM;
  Object().SetLocalPosition(m_rest + fs::Vec3{drift, swell, drift * 0.3f});
}

}  // namespace scenes
