#include "scenes/shot_placement.h"

#include <algorithm>
#include <cmath>

namespace scenes {
namespace {

constexpr float kTargetMarginM = 1.0f;
// Kept between the camera and any wall it stands beside.
constexpr float kClearanceM = 0.5f;

// Whether the segment a..b passes through the box (grown by `grow` on every
// side), by the slab test in the box's own frame.
bool SegmentHitsBox(fs::Vec3 a, fs::Vec3 b, const Box& box, float grow) {
  const fs::Quat toLocal = fs::Quat::Euler({0, -box.yawDegrees, 0});
  const fs::Vec3 centre = box.Centre();
  const fs::Vec3 p = toLocal.Rotate(a - centre), q = toLocal.Rotate(b - centre);
  const fs::Vec3 half{box.size.x / 2 + grow, box.size.y / 2 + grow, box.size.z / 2 + grow};
  const fs::Vec3 d = q - p;
  float t0 = 0, t1 = 1;
  const float from[3] = {p.x, p.y, p.z}, dir[3] = {d.x, d.y, d.z}, h[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dir[i]) < 1e-6f) {
      if (from[i] < -h[i] || from[i] > h[i]) return false;
      continue;
    }
    float ta = (-h[i] - from[i]) / dir[i], tb = (h[i] - from[i]) / dir[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// The solid part of a scenery item, as the scene builds it (a tree's trunk
// is solid; its crown is seen through a little, but blocks a view too).
Box SolidOf(const Scenery& item) { return item.box; }

}  // namespace

bool ShotIsClear(const Level& level, const CameraShot& shot) {
  const fs::Vec3 d = shot.lookAt - shot.position;
  const float length = fs::Length(d);
  if (length <= kTargetMarginM) return true;
  const fs::Vec3 end = shot.position + d * ((length - kTargetMarginM) / length);
  for (const Scenery& item : level.props.scenery)
    if (SegmentHitsBox(shot.position, end, SolidOf(item), kClearanceM)) return false;
  return true;
}

CameraShot ClearShot(const Level& level, const CameraShot& shot) {
  if (ShotIsClear(level, shot)) return shot;
  const fs::Vec3 offset = shot.position - shot.lookAt;
  const float flat = std::sqrt(offset.x * offset.x + offset.z * offset.z);
  const float yaw = std::atan2(offset.x, offset.z);
  // Nearest swing first, either way round; then the same a storey higher.
  for (float lift : {0.0f, 6.0f, 12.0f, 20.0f}) {
    for (int step = 1; step <= 18; ++step) {
      for (int sign : {1, -1}) {
        const float a = yaw + float(sign) * float(step) * (fs::kPi / 18);
        CameraShot candidate{shot.lookAt + fs::Vec3{flat * std::sin(a), offset.y + lift, flat * std::cos(a)},
                             shot.lookAt};
        if (ShotIsClear(level, candidate)) return candidate;
      }
    }
    CameraShot raised{shot.position + fs::Vec3{0, lift, 0}, shot.lookAt};
    if (lift > 0 && ShotIsClear(level, raised)) return raised;
  }
  return shot;
}

}  // namespace scenes
