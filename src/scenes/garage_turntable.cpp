/*
 * Adds unscaled frame time to a stored angle, wrapped at 360 degrees.
 */
#include "scenes/garage_turntable.h"

#include <cmath>

void GarageTurntable::Update() {
  m_angleDegrees = std::fmod(m_angleDegrees + degreesPerSecond * GetEngine().GetTime().UnscaledDeltaTime(), 360.0f);
  Object().SetLocalEulerAngles({0, m_angleDegrees, 0});
}
