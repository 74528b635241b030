#include "world/bus_lights.h"

#include <cmath>

#include "level/vehicle_link.h"
#include "platform/engine/engine.h"

namespace world {

void BusLights::Update() {
  // Only colours to the eye: headless there is nothing to light.
  if (!GetEngine().FramesDrawn()) return;
  const fs::Vehicle* vehicle = LinkedVehicle(Object());
  m_braking = vehicle && vehicle->Input().brake > kBrakeThreshold;
  if (brakeLamps) brakeLamps->color = m_braking ? kBrakeOn : kBrakeOff;

  const bool left = leftIndicator.IsAlive() && leftIndicator.ActiveSelf();
  const bool right = rightIndicator.IsAlive() && rightIndicator.ActiveSelf();
  // The blink restarts lit whenever an indicator is switched on, as a real
  // relay does, so a tap of the button always shows.
  if (left || right) {
    m_blinkSeconds = std::fmod(m_blinkSeconds + GetEngine().GetTime().DeltaTime(), kBlinkPeriodSeconds);
  } else {
    m_blinkSeconds = 0;
  }
  m_blinkLit = m_blinkSeconds < kBlinkPeriodSeconds / 2;
  if (leftLamps) leftLamps->color = left && m_blinkLit ? kIndicatorOn : kIndicatorOff;
  if (rightLamps) rightLamps->color = right && m_blinkLit ? kIndicatorOn : kIndicatorOff;
}

}  // namespace world
