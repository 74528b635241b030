/*
 * Holds the geometry that the traffic runs on: a junction's own frame and box, and a lane's
 * points, directions and bend speeds by distance along it. Measure must run after each change to a
 * path, because the lane queries read the lengths and bends it stores. Those lengths are taken on
 * the ground plane, leaving height out, while PointAt still blends height between points.
 */
#include "traffic/traffic_plan.h"

#include <algorithm>
#include <cmath>

namespace traffic {
namespace {

// Sideways, in a bend: what a town driver takes at ease.
constexpr float kBendAccelMps2 = 2.5f;

fs::Vec3 Flat(fs::Vec3 d) {
  const float l = std::hypot(d.x, d.z);
  return l > 1e-4f ? fs::Vec3{d.x / l, 0, d.z / l} : fs::Vec3::Forward();
}

}  // namespace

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
  // Height does not count, and the edge itself is outside. With the default widths the box reaches
  // 6 m sideways and 5 m along the main street.
  return std::fabs(l.x) < mainWidthM / 2 + marginM && std::fabs(l.z) < crossWidthM / 2 + marginM;
}

Lane Lane::Straight(fs::Vec3 from, fs::Vec3 to, float speedMps, int junction, Axis axis, float stopAtM, int cars,
                    std::optional<float> parkAtM) {
  Lane lane;
  lane.path = {from, to};
  lane.speedMps = speedMps;
  lane.stops = {{junction, axis, stopAtM}};
  lane.cars = cars;
  lane.parkAtM = parkAtM;
  lane.Measure();
  return lane;
}

void Lane::Measure() {
  m_length.assign(path.size(), 0.0f);
  for (size_t i = 1; i < path.size(); ++i) {
    const fs::Vec3 d = path[i] - path[i - 1];
    m_length[i] = m_length[i - 1] + std::hypot(d.x, d.z);
  }
  m_bends.clear();
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    const fs::Vec3 a = Flat(path[i] - path[i - 1]), b = Flat(path[i + 1] - path[i]);
    const float turn = std::acos(std::clamp(fs::Dot(a, b), -1.0f, 1.0f));
    // Slight kinks count as straight, which also keeps the division by turn below away from zero.
    if (turn < 3.0f * fs::kDegToRad) continue;
    // A corner of a polyline drawn round an arc: its radius from the
    // segments on either side.
    const float radius = 0.5f * (m_length[i + 1] - m_length[i - 1]) / turn;
    // Speed is the root of acceleration times radius: 5 m segments meeting at 30 degrees give a
    // radius of about 9.5 m and 4.9 m/s.
    m_bends.push_back({m_length[i], std::sqrt(kBendAccelMps2 * std::max(radius, 1.0f))});
  }
}

fs::Vec3 Lane::PointAt(float alongM) const {
  if (path.empty()) return {};
  if (path.size() == 1 || alongM <= 0) return path.front();
  // The first point strictly beyond alongM; since m_length starts at 0 and alongM is above 0 here,
  // i is at least 1.
  const auto it = std::upper_bound(m_length.begin(), m_length.end(), alongM);
  if (it == m_length.end()) return path.back();
  const size_t i = size_t(it - m_length.begin());
  const float span = m_length[i] - m_length[i - 1];
  const float t = span > 1e-5f ? (alongM - m_length[i - 1]) / span : 0.0f;
  return path[i - 1] + (path[i] - path[i - 1]) * t;
}

fs::Vec3 Lane::DirectionAt(float alongM) const {
  if (path.size() < 2) return fs::Vec3::Forward();
  const float length = LengthM();
  constexpr float kHalfSpanM = 1.5f;
  // The 3 m window slides to stay on the lane: on a 20 m lane, 0.5 m along looks from 0 to 3, and
  // the end from 17 to 20.
  const float a = std::clamp(alongM - kHalfSpanM, 0.0f, std::max(0.0f, length - 2 * kHalfSpanM));
  const float b = std::min(length, a + 2 * kHalfSpanM);
  // Both ends found with one search: the far one lies a segment or two on.
  size_t i = size_t(std::upper_bound(m_length.begin(), m_length.end(), a) - m_length.begin());
  i = std::clamp<size_t>(i, 1, path.size() - 1);
  size_t k = i;
  while (k + 1 < path.size() && m_length[k] < b) ++k;
  auto point = [&](size_t seg, float s) {
    const float span = m_length[seg] - m_length[seg - 1];
    const float t = span > 1e-5f ? std::clamp((s - m_length[seg - 1]) / span, 0.0f, 1.0f) : 0.0f;
    return path[seg - 1] + (path[seg] - path[seg - 1]) * t;
  };
  return Flat(point(k, b) - point(i, a));
}

fs::Vec3 Lane::RightAt(float alongM) const {
  const fs::Vec3 d = DirectionAt(alongM);
  return {d.z, 0, -d.x};
}

float Lane::BendLimitMps(float alongM, float brakeMps2) const {
  float limit = 1e9f;
  for (const Bend& b : m_bends) {
    const float ahead = b.alongM - alongM;
    if (ahead < -3.0f) continue;
    // Stopping here relies on Measure storing the bends in order along the lane.
    if (ahead > 60.0f) break;
    // The speed from which braking still reaches the bend's limit in time: 5 m/s at 10 m ahead,
    // braking at 2, allows about 8.1 now.
    limit = std::min(limit, std::sqrt(b.limitMps * b.limitMps + 2 * brakeMps2 * std::max(0.0f, ahead)));
  }
  return limit;
}

}  // namespace traffic
