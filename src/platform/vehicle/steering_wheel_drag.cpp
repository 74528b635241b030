#include "platform/vehicle/steering_wheel_drag.h"

#include <algorithm>
#include <cmath>

namespace fs {

std::optional<float> SteeringWheelDrag::AngleOf(Vec2 centrePx, float radiusPx, Vec2 pointerPx) {
  const Vec2 d = pointerPx - centrePx;
  const float distance = std::hypot(d.x, d.y);
  if (!std::isfinite(distance) || distance <= std::max(1.0f, radiusPx * kDeadCentre)) return std::nullopt;
  // Window y grows downwards, so atan2 grows clockwise as the player sees it.
  return std::atan2(d.y, d.x) * 180.0f / kPi;
}

void SteeringWheelDrag::Grab(Vec2 centrePx, float radiusPx, Vec2 pointerPx, float wheelDegrees) {
  m_grabbed = true;
  m_degrees = std::isfinite(wheelDegrees) ? std::clamp(wheelDegrees, -m_lockDegrees, m_lockDegrees) : 0.0f;
  m_lastAngle = AngleOf(centrePx, radiusPx, pointerPx);
}

float SteeringWheelDrag::Drag(Vec2 centrePx, float radiusPx, Vec2 pointerPx) {
  if (!m_grabbed) return m_degrees;
  std::optional<float> angle = AngleOf(centrePx, radiusPx, pointerPx);
  if (!angle) {
    // Through the centre the direction flips; start afresh on the way out
    // instead of spinning the wheel half a turn.
    m_lastAngle.reset();
    return m_degrees;
  }
  if (m_lastAngle) {
    // The shorter way round: a frame never sees the pointer go half a turn.
    float delta = std::remainder(*angle - *m_lastAngle, 360.0f);
    // At the lock the wheel stops, and turning back moves it at once.
    m_degrees = std::clamp(m_degrees + delta, -m_lockDegrees, m_lockDegrees);
  }
  m_lastAngle = angle;
  return m_degrees;
}

void SteeringWheelDrag::Release() {
  m_grabbed = false;
  m_lastAngle.reset();
}

}  // namespace fs
