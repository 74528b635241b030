/*
 * Plain geometry and route sums over the level data, with no state kept between calls. Everything
 * on the ground is measured in x and z. ToLocal turns a world point into a box's own frame, and
 * both containment tests rest on it. RoadSegment::OutsideBy and HeightAt answer for one strip, and
 * Level::OnRoad asks them of each strip until one fits. The route sums walk the waypoints pair by
 * pair, so a route of fewer than two points gives 0.
 */
#include "scenes/level_data.h"

#include <algorithm>
#include <cmath>

namespace scenes {
namespace {

// p expressed in a frame standing at `origin`, turned by yawDegrees (x right, z forward).
fs::Vec3 ToLocal(fs::Vec3 p, fs::Vec3 origin, float yawDegrees) {
  const float yaw = yawDegrees * fs::kDegToRad;
  const fs::Vec3 d = p - origin;
  // At yaw 90 the point (1, 0, 0) comes out as local (0, 0, 1), straight ahead, which agrees with
  // Pose::Forward giving (1, 0, 0).
  return {d.x * std::cos(yaw) - d.z * std::sin(yaw), d.y, d.x * std::sin(yaw) + d.z * std::cos(yaw)};
}

float LengthXZ(fs::Vec3 v) { return std::hypot(v.x, v.z); }

}  // namespace

int LevelCount(Mode mode) {
  switch (mode) {
    case Mode::City: return kCityLevels;
    case Mode::Parking: return kParkingLevels;
    case Mode::Impossible: return kImpossibleLevels;
  }
  return 0;
}

fs::Quat Pose::Rotation() const { return fs::Quat::AxisAngle(fs::Vec3::Up(), yawDegrees * fs::kDegToRad); }

fs::Vec3 Pose::Forward() const {
  const float yaw = yawDegrees * fs::kDegToRad;
  return {std::sin(yaw), 0, std::cos(yaw)};
}

bool Box::ContainsXZ(fs::Vec3 p, float margin) const {
  const fs::Vec3 local = ToLocal(p, position, yawDegrees);
  // A negative margin grows the footprint instead: a box 4 wide reaches 2 from its centre, 1.5
  // with margin 0.5 and 3 with margin -1.
  return std::fabs(local.x) <= size.x / 2 - margin && std::fabs(local.z) <= size.z / 2 - margin;
}

bool Box::Contains(fs::Vec3 p, float margin) const {
  return ContainsXZ(p, margin) && p.y >= position.y + margin && p.y <= position.y + size.y - margin;
}

float RoadSegment::OutsideBy(fs::Vec3 p) const {
  const fs::Vec3 axis{to.x - from.x, 0, to.z - from.z};
  const float length = LengthXZ(axis);
  const float half = widthM / 2;
  // Too short to have a direction, and dividing by its length would blow up, so it counts as an
  // axis-aligned square around `from`.
  if (length < 1e-4f) return std::max(std::fabs(p.x - from.x), std::fabs(p.z - from.z)) - half;
  const fs::Vec3 dir = axis / length;
  const fs::Vec3 d{p.x - from.x, 0, p.z - from.z};
  const float along = fs::Dot(d, dir);
  const float across = std::fabs(d.x * dir.z - d.z * dir.x);
  // Rectangle extended by half the width past both ends.
  const float beyondEnds = std::max(-half - along, along - length - half);
  // The larger value is the nearest edge. On a strip 10 long and 6 wide, a point at along 12,
  // across 1 gives max(-2, -1) = -1: inside by 1 m.
  return std::max(across - half, beyondEnds);
}

float RoadSegment::HeightAt(fs::Vec3 p) const {
  const fs::Vec3 axis{to.x - from.x, 0, to.z - from.z};
  const float length2 = fs::Dot(axis, axis);
  if (length2 < 1e-8f) return from.y;
  // The clamp keeps the run-on past either end level at that end's height instead of carrying the
  // slope on.
  const float t = std::clamp(fs::Dot(fs::Vec3{p.x - from.x, 0, p.z - from.z}, axis) / length2, 0.0f, 1.0f);
  return from.y + (to.y - from.y) * t;
}

float Level::RouteLengthM() const {
  float total = 0;
  for (size_t i = 1; i < route.size(); ++i) total += LengthXZ(route[i].position - route[i - 1].position);
  return total;
}

float Level::RouteSeconds() const {
  float total = 0;
  for (size_t i = 1; i < route.size(); ++i) {
    const Waypoint& a = route[i - 1];
    const Waypoint& b = route[i];
    // A leg from 10 to 0 m/s counts at 10, one from 10 to 4 at 4, and one starting at 0 falls to
    // the floor below.
    float speed = b.speedMps > 0 ? std::min(a.speedMps, b.speedMps) : a.speedMps;
    // A standing start still moves: a leg never counts slower than walking pace.
    speed = std::max(speed, 2.0f);
    total += LengthXZ(b.position - a.position) / speed;
  }
  return total;
}

bool Level::OnRoad(fs::Vec3 p, float margin) const {
  return std::any_of(road.begin(), road.end(), [&](const RoadSegment& s) {
    // The height test keeps a point on a lower road from counting as on a strip that crosses more
    // than 1 m above it.
    return s.OutsideBy(p) <= -margin && std::fabs(s.HeightAt(p) - p.y) <= 1.0f;
  });
}

float Level::RunOnM(const RoadSegment& segment, fs::Vec3 end) const {
  constexpr float kStraightRunOnM = 0.3f;
  constexpr float kStraightCos = 0.9397f;  // within 20 degrees
  const fs::Vec3 dir = fs::Normalize(fs::Vec3{segment.to.x - segment.from.x, 0, segment.to.z - segment.from.z});
  for (const RoadSegment& other : road) {
    // Compared by address, so `segment` must be an element of `road`; a copy would meet itself and
    // pass for a straight continuation.
    if (&other == &segment) continue;
    const bool joins = fs::Distance(other.from, end) < 0.05f || fs::Distance(other.to, end) < 0.05f;
    if (!joins) continue;
    const fs::Vec3 otherDir = fs::Normalize(fs::Vec3{other.to.x - other.from.x, 0, other.to.z - other.from.z});
    // The absolute value lets a neighbour stored in the opposite direction count as straight on
    // too.
    if (std::fabs(fs::Dot(dir, otherDir)) > kStraightCos) return kStraightRunOnM;
  }
  return segment.widthM / 2;
}

const Level* LevelSet::Find(int number) const {
  if (number < 1 || number > static_cast<int>(levels.size())) return nullptr;
  return &levels[static_cast<size_t>(number - 1)];
}

}  // namespace scenes
