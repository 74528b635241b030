#include "world/parking_sensor_vx.h"

#include <algorithm>
#include <cmath>

#include "audio_ui/sound_vx.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/vehicle/vehicle_drive.h"

namespace {

// Backing up at least this fast counts as reversing.
constexpr float kReversingMps = 0.3f;
// Colliders wider than this are ground and road slabs, not obstacles.
constexpr float kWidestObstacleM = 20.0f;

// Farther than `reachM` from `at` across the ground, as std::hypot measures it;
// most of a level is plainly far, which the squares tell without the call.
bool Beyond(fs::Vec3 p, fs::Vec3 at, float reachM) {
  const float dx = p.x - at.x, dz = p.z - at.z;
  const float square = dx * dx + dz * dz;
  if (square > reachM * reachM * 1.0625f) return true;
  if (square < reachM * reachM * 0.9375f) return false;
  return std::hypot(dx, dz) > reachM;
}

}  // namespace

std::optional<float> ParkingSensor_VX::BeepIntervalSeconds(float gapM) {
  if (!(gapM < kReachM)) return std::nullopt;
  if (gapM <= kSolidToneM) return 0.07f;
  // From a beep every 0.6 s at the edge of reach to one every 0.1 s close up.
  const float t = (gapM - kSolidToneM) / (kReachM - kSolidToneM);
  return 0.1f + 0.5f * t;
}

std::optional<float> ParkingSensor_VX::GapBehind(fs::Vec3 busCentre, fs::Quat busRotation, float halfWidthM,
                                                  float rearM, const std::vector<Obstacle>& obstacles) {
  std::optional<float> nearest;
  const fs::Quat toBus = busRotation.Conjugate();
  for (const Obstacle& o : obstacles) {
    const fs::Vec3 local = toBus.Rotate(o.centre - busCentre);
    // Only what lies behind the bumper and across the bus's width.
    if (local.z + o.radiusM > -rearM + 0.5f) continue;
    if (std::fabs(local.x) > halfWidthM + o.radiusM) continue;
    const float gap = std::max(0.0f, -rearM - local.z - o.radiusM);
    if (!nearest || gap < *nearest) nearest = gap;
  }
  return nearest;
}

const std::vector<ParkingSensor_VX::Obstacle>& ParkingSensor_VX::NearbyObstacles() {
  std::vector<Obstacle>& out = m_nearby;
  out.clear();
  const fs::SceneObject bus = Object();
  const fs::Vec3 at = bus.Position();
  constexpr float kLookM = kReachM + 15.0f;
  GetEngine().ForEachObjectOfType<fs::Collider>([&](fs::Collider& collider) {
    const fs::Collider* c = &collider;
    if (c->isTrigger) return;
    const fs::SceneObject o = c->Object();
    // Most colliders sit on their object's origin, and most are far away: their
    // distance is known from the position alone, before scale and rotation.
    const fs::Vec3 position = o.Position();
    if (c->center == fs::Vec3{} && Beyond(position, at, kLookM)) return;
    // The bus itself and what it carries.
    for (fs::SceneObject p = o; p.IsAlive(); p = p.Parent())
      if (p.Id() == bus.Id()) return;
    const fs::Vec3 scale = o.LossyScale();
    const fs::Vec3 size{c->size.x * scale.x, c->size.y * scale.y, c->size.z * scale.z};
    if (std::max(size.x, size.z) > kWidestObstacleM) return;
    const fs::Vec3 centre = position + o.Rotation().Rotate(fs::Vec3{c->center.x * scale.x, c->center.y * scale.y,
                                                                    c->center.z * scale.z});
    // Lower than a bumper: the road under the bus.
    if (centre.y + size.y / 2 < at.y - 0.1f) return;
    if (Beyond(centre, at, kLookM)) return;
    out.push_back({centre, 0.5f * std::max(size.x, size.z)});
  });
  return out;
}

void ParkingSensor_VX::Update() {
  fs::VehicleDrive* drive = m_drive.Get();
  if (!drive) {
    drive = Object().GetComponent<fs::VehicleDrive>();
    m_drive = drive;
  }
  if (!drive || drive->SpeedMps() > -kReversingMps) {
    m_beeping = false;
    return;
  }
  const fs::SceneObject bus = Object();
  const fs::Vec3 scale = bus.LossyScale();
  const float halfWidth = drive->tuning.bodyHalfExtents.x * scale.x;
  const float rear = (drive->tuning.bodyHalfExtents.z - drive->tuning.bodyCenter.z) * scale.z;
  const std::optional<float> gap = GapBehind(bus.Position(), bus.Rotation(), halfWidth, rear, NearbyObstacles());
  const std::optional<float> interval = gap ? BeepIntervalSeconds(*gap) : std::nullopt;
  if (!interval) {
    m_beeping = false;
    return;
  }
  // The first beep as soon as something comes within reach, then the pace.
  m_sinceBeepSeconds += float(GetEngine().GetTime().DeltaTime());
  if (m_beeping && m_sinceBeepSeconds < *interval) return;
  m_beeping = true;
  m_sinceBeepSeconds = 0;
  ++m_beeps;
  SOUND_VX::Instance()->PlayParkingSensor_VX();
}
