/*
 * Merges touch, keyboard and pad into one driving input per update. Steering and throttle from the
 * devices are summed and clamped only at the end, so opposite inputs cancel and doubled ones stop
 * at full. The touch wheel's angle persists between updates, and a programmatic input replaces the
 * merged result.
 */
#include "platform/vehicle/vehicle_controls.h"

#include <algorithm>
#include <cmath>

namespace fs {

namespace {

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

float DeadZone(float v, float zone) {
  v = std::clamp(Finite(v), -1.0f, 1.0f);
  if (std::fabs(v) <= zone) return 0.0f;
  // Rescaled so output grows from 0 at the zone's edge and still reaches 1: with zone 0.05, 0.525
  // gives 0.475 / 0.95 = 0.5.
  return std::copysign((std::fabs(v) - zone) / (1.0f - zone), v);
}

}  // namespace

void VehicleControls::SetScheme(int scheme) {
  // An out-of-range number keeps the current scheme.
  if (scheme < 0 || scheme > 2) return;
  m_scheme = static_cast<ControlScheme>(scheme);
}

float VehicleControls::TouchSteer(const TouchControlsState& touch, float dt) {
  // The wheel keeps its own angle so that it can spring back between frames.
  if (touch.wheelHeld && m_scheme == ControlScheme::SteeringWheel) {
    m_wheelDegrees = std::clamp(Finite(touch.wheelDegrees), -kWheelLockDegrees, kWheelLockDegrees);
  } else {
    float back = kWheelReturnDegreesPerSecond * std::max(0.0f, Finite(dt));
    // The step is limited by the angle left, so the wheel stops at centre without overshooting:
    // from 10 degrees with 4 per update it goes 6, 2, 0.
    m_wheelDegrees -= std::clamp(m_wheelDegrees, -back, back);
  }
  switch (m_scheme) {
    case ControlScheme::Buttons:
      return float(touch.rightHeld) - float(touch.leftHeld);
    case ControlScheme::Tilt:
      return touch.tiltShaped ? std::clamp(Finite(touch.tilt), -1.0f, 1.0f) : DeadZone(touch.tilt, 0.05f);
    case ControlScheme::SteeringWheel:
      return m_wheelDegrees / kWheelLockDegrees;
  }
  return 0.0f;
}

VehicleInput VehicleControls::Update(const KeyboardState& keys, const PadState& pad,
                                     const TouchControlsState& touch, float dt) {
  // Runs before the programmatic return so the wheel keeps springing back during an override.
  float touchSteer = TouchSteer(touch, dt);
  if (m_programmatic) {
    m_current = *m_programmatic;
    return m_current;
  }
  float steer = touchSteer;
  float throttle = float(touch.accelerateHeld) - float(touch.brakeHeld);
  float brake = 0.0f;
  bool handbrake = false;

  steer += float(keys.right || keys.d) - float(keys.left || keys.a);
  throttle += float(keys.up || keys.w) - float(keys.down || keys.s);
  if (keys.space) brake = 1.0f;

  if (pad.connected) {
    steer += pad.shaped ? std::clamp(Finite(pad.leftStickX), -1.0f, 1.0f) : DeadZone(pad.leftStickX, kStickDeadZone);
    throttle += std::clamp(Finite(pad.rightTrigger), 0.0f, 1.0f) - std::clamp(Finite(pad.leftTrigger), 0.0f, 1.0f);
    throttle += float(pad.buttonA);
    if (pad.buttonB) brake = 1.0f;
    handbrake = pad.buttonX;
  }
  handbrake = handbrake || keys.handbrake;
  m_current.steer = std::clamp(steer, -1.0f, 1.0f);
  m_current.throttle = std::clamp(throttle, -1.0f, 1.0f);
  m_current.brake = brake;
  m_current.handbrake = handbrake;
  return m_current;
}

}  // namespace fs
