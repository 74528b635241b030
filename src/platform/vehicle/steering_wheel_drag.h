#pragma once
// SteeringWheelDrag: turns a pointer dragged around the on-screen wheel's
// centre into the wheel's angle, as a hand turns a real wheel: what counts
// is how far the pointer goes round the centre, not where it is. Angles are
// degrees, clockwise on screen positive (steering right); the wheel turns
// several times round up to its lock. Plain math on window pixels, no input
// of its own: the window's driving controls feed it each frame.

#include <optional>

#include "platform/engine/math.h"

namespace fs {

class SteeringWheelDrag {
 public:
  // Near the centre a small move swings the angle wildly; the pointer's
  // path there is ignored (a fraction of the wheel's radius).
  static constexpr float kDeadCentre = 0.2f;

  explicit SteeringWheelDrag(float lockDegrees) : m_lockDegrees(lockDegrees) {}

  // Taken at `pointerPx` while the wheel stands at `wheelDegrees` (it may be
  // springing back), on a wheel of `radiusPx` around `centrePx`.
  void Grab(Vec2 centrePx, float radiusPx, Vec2 pointerPx, float wheelDegrees);
  // The wheel's angle once the pointer has moved to `pointerPx`.
  float Drag(Vec2 centrePx, float radiusPx, Vec2 pointerPx);
  void Release();

  [[nodiscard]] bool Grabbed() const { return m_grabbed; }
  [[nodiscard]] float Degrees() const { return m_degrees; }

 private:
  // The pointer's direction from the centre, or none inside the dead centre.
  static std::optional<float> AngleOf(Vec2 centrePx, float radiusPx, Vec2 pointerPx);

  float m_lockDegrees;
  bool m_grabbed = false;
  float m_degrees = 0;
  std::optional<float> m_lastAngle;
};

}  // namespace fs
