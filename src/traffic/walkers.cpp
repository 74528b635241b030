/*
 * Moves two kinds of people along straight lines between two points, by adding speed times frame
 * time to a distance in metres and placing the object at that fraction of the line. One turns back
 * at each end after a pause. The other waits at a kerb until its minimum wait has passed and both
 * the bus and the other traffic leave room, then walks over without asking again. Lengths are
 * measured on the ground, while height is interpolated between the ends.
 */
#include "traffic/walkers.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/animator.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"
#include "traffic/traffic_ahead.h"

namespace traffic {
namespace {

// Degrees about +y: 0 faces +z and 90 faces +x. Only the ratio of x to z counts, so `d` need not
// be a unit vector.
float YawTowards(fs::Vec3 d) { return std::atan2(d.x, d.z) * fs::kRadToDeg; }

}  // namespace

void PavementWalker::Start() {
  const fs::Vec3 d = to - from;
  m_along = std::clamp(startAlong, 0.0f, 1.0f) * std::hypot(d.x, d.z);
}

void PavementWalker::Update() {
  const float dt = GetEngine().GetTime().DeltaTime();
  if (dt <= 0) return;
  const fs::Vec3 d = to - from;
  const float length = std::hypot(d.x, d.z);
  if (length < 0.5f) return;
  if (m_pauseLeft > 0) {
    m_pauseLeft -= dt;
    return;
  }
  m_along += m_direction * speedMps * dt;
  if (m_along >= length || m_along <= 0) {
    // Clamping before the flip keeps an overshoot from flipping the direction again on the next
    // step.
    m_along = std::clamp(m_along, 0.0f, length);
    m_direction = -m_direction;
    m_pauseLeft = pauseSeconds;
  }
  // `m_facingDirection` starts at 0, which neither direction equals, so the first pass works out
  // the facing.
  if (m_facingDirection != m_direction || !(m_facingFrom == from) || !(m_facingTo == to)) {
    const fs::Vec3 way = d / length * m_direction;
    m_facing = fs::Quat::Euler({0, YawTowards(way), 0});
    m_facingDirection = m_direction, m_facingFrom = from, m_facingTo = to;
  }
  Object().SetPositionAndRotation(from + d * (m_along / length), m_facing);
}

fs::Vec3 CrossingWalker::Way() const {
  const fs::Vec3 d = m_outbound ? to - from : from - to;
  const float length = std::hypot(d.x, d.z);
  return length > 1e-4f ? fs::Vec3{d.x / length, 0, d.z / length} : fs::Vec3::Forward();
}

bool CrossingWalker::SafeToCross(fs::Vec3 at, fs::Vec3 centre, fs::Vec3 forward, float speedMps, float clearM) {
  const fs::Vec3 d{at.x - centre.x, 0, at.z - centre.z};
  const float distance = std::hypot(d.x, d.z);
  // Standing well short of the crossing: it waits for us.
  if (std::fabs(speedMps) < 0.3f && distance > 8.0f) return true;
  // Only the sign matters, so `forward` may be unnormalised; reversing flips it. With `clearM`
  // 120, a bus 50 m short at 8 m/s refuses, but one 50 m past allows.
  const bool coming = fs::Dot(d, forward) * (speedMps < 0 ? -1.0f : 1.0f) > 0;
  return !coming || distance > clearM;
}

void CrossingWalker::Update() {
  const float dt = GetEngine().GetTime().DeltaTime();
  if (dt <= 0) return;
  const fs::Vec3 a = m_outbound ? from : to, b = m_outbound ? to : from;
  const fs::Vec3 d = b - a;
  const float length = std::hypot(d.x, d.z);
  if (length < 0.5f) return;
  if (!m_crossing) {
    m_waited += dt;
    if (m_waited < waitSeconds) return;
    const auto* registry = GetEngine().Service<fs::VehicleRegistry>();
    if (auto* drive = registry ? dynamic_cast<fs::VehicleDrive*>(registry->Current()) : nullptr) {
      const fs::SceneObject bus = drive->Object();
      fs::Vec3 forward = bus.Forward();
      forward.y = 0;
      if (!SafeToCross((from + to) * 0.5f, bus.Position(), forward, drive->SpeedMps(), clearM)) return;
    }
    if (const auto* traffic = GetEngine().Service<TrafficAhead>(); traffic && !traffic->ClearToCross(a, b)) return;
    m_crossing = true;
    m_along = 0;
  }
  m_along += speedMps * dt;
  if (m_along >= length) {
    m_along = length;
    m_crossing = false;
    // `a` and `b` keep this leg's ends, so the last placement below is still at the far kerb.
    m_outbound = !m_outbound;
    m_waited = 0;
  }
  Object().SetPositionAndRotation(a + d * (m_along / length), fs::Quat::Euler({0, YawTowards(d), 0}));
}

}  // namespace traffic
