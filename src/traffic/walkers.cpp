#include "traffic/walkers.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/animator.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"

namespace traffic {
namespace {

float YawTowards(fs::Vec3 d) { return std::atan2(d.x, d.z) * fs::kRadToDeg; }

}  // namespace

void BoardingWalk::Update() {
  if (m_boarded) return;
  const auto* walk = Object().GetComponent<fs::Animator>();
  if (!walk || !walk->GetBool("Walk")) return;
  const float dt = GetEngine().GetTime().DeltaTime();
  m_walkedSeconds += dt;
  if (m_walkedSeconds < delaySeconds) return;
  const auto* registry = GetEngine().Service<fs::VehicleRegistry>();
  auto* drive = registry ? dynamic_cast<fs::VehicleDrive*>(registry->Current()) : nullptr;
  if (!drive) return;
  const fs::SceneObject bus = drive->Object();
  const fs::Vec3 scale = bus.LossyScale();
  const fs::Vec3 door =
      bus.Position() + bus.Rotation().Rotate({doorLocal.x * scale.x, doorLocal.y, doorLocal.z * scale.z});
  const fs::SceneObject me = Object();
  fs::Vec3 at = me.Position();
  const fs::Vec3 d{door.x - at.x, 0, door.z - at.z};
  const float distance = std::hypot(d.x, d.z);
  const float step = speedMps * dt;
  if (distance <= std::max(step, 0.3f)) {
    // Aboard.
    me.SetLocalScale({0, 0, 0});
    m_boarded = true;
    return;
  }
  at.x += d.x / distance * step;
  at.z += d.z / distance * step;
  me.SetPositionAndRotation(at, fs::Quat::Euler({0, YawTowards(d), 0}));
}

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
    m_along = std::clamp(m_along, 0.0f, length);
    m_direction = -m_direction;
    m_pauseLeft = pauseSeconds;
  }
  const fs::Vec3 way = d / length * m_direction;
  Object().SetPositionAndRotation(from + d * (m_along / length), fs::Quat::Euler({0, YawTowards(way), 0}));
}

bool CrossingWalker::SafeToCross(fs::Vec3 at, fs::Vec3 centre, fs::Vec3 forward, float speedMps, float clearM) {
  const fs::Vec3 d{at.x - centre.x, 0, at.z - centre.z};
  const float distance = std::hypot(d.x, d.z);
  // Standing well short of the crossing: it waits for us.
  if (std::fabs(speedMps) < 0.3f && distance > 8.0f) return true;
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
    m_crossing = true;
    m_along = 0;
  }
  m_along += speedMps * dt;
  if (m_along >= length) {
    m_along = length;
    m_crossing = false;
    m_outbound = !m_outbound;
    m_waited = 0;
  }
  Object().SetPositionAndRotation(a + d * (m_along / length), fs::Quat::Euler({0, YawTowards(d), 0}));
}

}  // namespace traffic
