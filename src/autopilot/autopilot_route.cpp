#include "autopilot/autopilot_route.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fs {
namespace {

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
float FlatLength(Vec3 v) { return std::hypot(v.x, v.z); }

// Slowest a planned corner may ask for, so that a corner tighter than the bus
// can turn still gets driven (at a crawl) instead of stalling the profile.
constexpr float kCrawlMps = 1.5f;
// Chords longer than this say little about how sharp a corner is: a single
// vertex between long legs is driven as a short arc.
constexpr float kCornerChordCapM = 6.0f;

}  // namespace

AutopilotRoute::AutopilotRoute(const std::vector<scenes::Waypoint>& waypoints, const Mat4& levelToWorld,
                               const RouteLimits& limits)
    : m_limits(limits) {
  for (const scenes::Waypoint& w : waypoints) {
    RoutePoint p;
    p.position = levelToWorld.TransformPoint(w.position);
    p.speedMps = std::isfinite(w.speedMps) ? std::max(0.0f, w.speedMps) : 0.0f;
    p.stop = p.speedMps <= 0.0f;
    p.reverse = w.reverse;
    p.mark = w.mark;
    if (!m_points.empty()) {
      RoutePoint& last = m_points.back();
      const float leg = FlatLength(p.position - last.position);
      if (leg < 1e-3f) {
        // The same spot twice: keep one, and a stop if either was one.
        last.stop = last.stop || p.stop;
        last.speedMps = std::min(last.speedMps, p.speedMps);
        if (last.mark.empty()) last.mark = p.mark;
        continue;
      }
      p.distanceM = last.distanceM + leg;
    }
    m_points.push_back(std::move(p));
  }
  if (m_points.empty()) return;
  // Whatever the data says, the route ends standing.
  m_points.back().stop = true;
  m_points.back().speedMps = 0.0f;
  for (size_t i = 0; i < m_points.size(); ++i)
    m_points[i].limitMps = m_points[i].stop ? 0.0f : std::min(m_points[i].speedMps, CornerLimit(i));
}

float AutopilotRoute::CornerLimit(size_t i) const {
  if (i == 0 || i + 1 >= m_points.size()) return std::numeric_limits<float>::infinity();
  const Vec3 a = Flat(m_points[i].position - m_points[i - 1].position);
  const Vec3 b = Flat(m_points[i + 1].position - m_points[i].position);
  const float la = Length(a), lb = Length(b);
  const float cosTurn = std::clamp(Dot(a, b) / (la * lb), -1.0f, 1.0f);
  const float turn = std::acos(cosTurn);
  if (turn < 1e-3f) return std::numeric_limits<float>::infinity();
  // The arc through this vertex whose chord is the shorter leg.
  const float chord = std::min({la, lb, kCornerChordCapM});
  const float radius = chord / (2.0f * std::sin(turn / 2.0f));
  const float byGrip = std::sqrt(m_limits.lateralAccelMps2 * radius);
  // The bus's widest wheel angle narrows with speed; keep a reserve of it.
  const RouteLimits& l = m_limits;
  const float needDegrees = std::atan(l.wheelbaseM / radius) * kRadToDeg / l.steerReserve;
  const float narrowing = (l.maxSteerDegrees - l.maxSteerDegreesAtTopSpeed) / std::max(1.0f, l.topSpeedMps);
  const float bySteer = narrowing > 0 ? (l.maxSteerDegrees - needDegrees) / narrowing : byGrip;
  return std::max(kCrawlMps, std::min(byGrip, bySteer));
}

RouteProjection AutopilotRoute::Project(Vec3 p, float fromM, float windowM, size_t firstLeg, size_t lastLeg) const {
  RouteProjection best;
  if (m_points.empty()) return best;
  if (m_points.size() == 1) {
    best.offsetM = FlatLength(p - m_points[0].position);
    return best;
  }
  const float toM = fromM + std::max(0.0f, windowM);
  float bestOffset = std::numeric_limits<float>::infinity();
  const size_t legs = m_points.size() - 1;
  const size_t endLeg = std::min(legs - 1, lastLeg);
  for (size_t i = std::min(firstLeg, endLeg); i <= endLeg; ++i) {
    const RoutePoint& a = m_points[i];
    const RoutePoint& b = m_points[i + 1];
    const bool last = i + 1 == legs;
    if (b.distanceM < fromM && i != endLeg) continue;
    if (a.distanceM > toM) break;
    const Vec3 axis = Flat(b.position - a.position);
    const float length = b.distanceM - a.distanceM;
    // The last leg runs on past the end, so that overshooting the goal reads
    // as being past it rather than back on it.
    float t = Dot(Flat(p - a.position), axis) / (length * length);
    t = last ? std::max(t, 0.0f) : std::clamp(t, 0.0f, 1.0f);
    const Vec3 nearest = a.position + (b.position - a.position) * t;
    const float offset = FlatLength(p - nearest);
    if (offset < bestOffset) {
      bestOffset = offset;
      best = {a.distanceM + t * length, offset, i};
    }
  }
  return best;
}

Vec3 AutopilotRoute::PointAt(float distanceM) const {
  if (m_points.empty()) return {};
  if (m_points.size() == 1) return m_points[0].position;
  // The leg holding distanceM: the first whose end lies beyond it, else the last.
  size_t i = 0;
  while (i + 2 < m_points.size() && m_points[i + 1].distanceM < distanceM) ++i;
  const RoutePoint& a = m_points[i];
  const RoutePoint& b = m_points[i + 1];
  const float t = (distanceM - a.distanceM) / (b.distanceM - a.distanceM);
  return a.position + (b.position - a.position) * t;
}

size_t AutopilotRoute::NextStop(size_t firstPoint) const {
  for (size_t i = firstPoint; i < m_points.size(); ++i)
    if (m_points[i].stop) return i;
  return m_points.size();
}

bool AutopilotRoute::ReverseFrom(size_t firstPoint) const {
  if (m_points.empty()) return false;
  return m_points[std::min(NextStop(firstPoint), m_points.size() - 1)].reverse;
}

float AutopilotRoute::TargetSpeedAt(float distanceM, size_t firstPoint) const {
  if (m_points.empty() || firstPoint >= m_points.size()) return 0.0f;
  const size_t stop = std::min(NextStop(firstPoint), m_points.size() - 1);
  // The point this leg leads to; points before firstPoint are behind us.
  size_t next = firstPoint;
  while (next < stop && m_points[next].distanceM <= distanceM) ++next;
  // A leg is driven at the pace of its faster end, under the braking curve to
  // its slower one; a leg into a stop at its start's pace.
  const float start = next > 0 ? m_points[next - 1].limitMps : 0.0f;
  float speed = m_points[next].stop ? (start > 0 ? start : kCrawlMps) : std::max(start, m_points[next].limitMps);
  const float twoA = 2.0f * m_limits.brakeDecelMps2;
  const float reach = 4.0f * m_limits.topSpeedMps * m_limits.topSpeedMps;
  for (size_t j = next; j <= stop; ++j) {
    const float ahead = m_points[j].distanceM - distanceM;
    // Points this far ahead cannot call for braking yet, even from top speed.
    if (ahead * twoA > reach) break;
    const float v = m_points[j].limitMps;
    speed = std::min(speed, std::sqrt(v * v + twoA * std::max(0.0f, ahead)));
  }
  return speed;
}

}  // namespace fs
