#include "traffic/traffic_plan.h"

#include <cmath>

namespace traffic {

fs::Vec3 Junction::Forward() const {
  const float r = yawDegrees * fs::kDegToRad;
  return {std::sin(r), 0, std::cos(r)};
}

fs::Vec3 Junction::Right() const {
  const float r = yawDegrees * fs::kDegToRad;
  return {std::cos(r), 0, -std::sin(r)};
}

fs::Vec3 Junction::ToLocal(fs::Vec3 p) const {
  const fs::Vec3 d = p - position;
  return {fs::Dot(d, Right()), d.y, fs::Dot(d, Forward())};
}

bool Junction::InBox(fs::Vec3 p, float marginM) const {
  const fs::Vec3 l = ToLocal(p);
  return std::fabs(l.x) < mainWidthM / 2 + marginM && std::fabs(l.z) < crossWidthM / 2 + marginM;
}

float Lane::LengthM() const {
  const fs::Vec3 d = to - from;
  return std::hypot(d.x, d.z);
}

fs::Vec3 Lane::Direction() const {
  const fs::Vec3 d = to - from;
  const float l = std::hypot(d.x, d.z);
  return l > 1e-4f ? fs::Vec3{d.x / l, 0, d.z / l} : fs::Vec3::Forward();
}

fs::Vec3 Lane::RightSide() const {
  const fs::Vec3 d = Direction();
  return {d.z, 0, -d.x};
}

}  // namespace traffic
