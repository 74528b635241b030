#pragma once
// The route the autopilot drives: the level's waypoints as a polyline in the
// ground plane, with distance along it, nearest-point lookup and the speed a
// careful driver would hold at every point.
//
// Distances are measured in the x-z plane (the bus drives over ramps and
// bridges; height never decides where on the route it is). A waypoint with
// speed 0 is a stop: the speed profile brakes to a halt on it, and the
// autopilot only looks past it once it has stood there. Consecutive duplicate
// waypoints are dropped. A stretch between two halts is driven forwards or,
// where its waypoints say `reverse`, backing up. Immutable once made; cheap to copy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "scenes/level_data.h"

namespace fs {

// How hard the profile may ask the bus to turn and brake.
struct RouteLimits {
  float lateralAccelMps2 = 1.8f;  // comfortable cornering, passengers standing
  float brakeDecelMps2 = 1.2f;    // the planned braking; the bus can do far more
  // The steering geometry of the bus: wheelbase and the widest wheel angle,
  // which narrows linearly from `maxSteerDegrees` at rest to
  // `maxSteerDegreesAtTopSpeed` at `topSpeedMps`.
  float wheelbaseM = 7.2f;
  float maxSteerDegrees = 35.0f;
  float maxSteerDegreesAtTopSpeed = 7.0f;
  float topSpeedMps = 19.5f;
  // Share of the widest angle a corner may need at its planned speed, so that
  // the pursuit has some steering left to correct with.
  float steerReserve = 0.85f;
};

struct RoutePoint {
  Vec3 position;
  float speedMps = 0;     // as given by the level
  float limitMps = 0;     // what the corner here allows, and never above speedMps
  float distanceM = 0;    // along the route from its first point
  bool stop = false;      // a halt: speed 0 here
  bool reverse = false;   // reached backing up
  std::string mark;
};

struct RouteProjection {
  float distanceM = 0;  // along the route
  float offsetM = 0;    // from the route, in the ground plane
  size_t leg = 0;       // the leg (point leg to leg + 1) the nearest point lies on
};

class AutopilotRoute {
 public:
  AutopilotRoute() = default;
  // Waypoints in the level's frame; `levelToWorld` places them in the scene.
  AutopilotRoute(const std::vector<scenes::Waypoint>& waypoints, const Mat4& levelToWorld,
                 const RouteLimits& limits = {});

  bool Empty() const { return m_points.empty(); }
  size_t Size() const { return m_points.size(); }
  const RoutePoint& Point(size_t i) const { return m_points[i]; }
  float LengthM() const { return m_points.empty() ? 0.0f : m_points.back().distanceM; }

  // The nearest point of the route to p among the legs that reach into
  // [fromM, fromM + windowM]; a window past the end looks at the last leg.
  // Only legs firstLeg..lastLeg count (a stretch between halts, so that a
  // route that doubles back to reverse into a bay is never read as being
  // further on than its turning point); the route's own last leg runs on
  // past its end, a stretch's last leg stops at its halt.
  RouteProjection Project(Vec3 p, float fromM, float windowM, size_t firstLeg = 0,
                          size_t lastLeg = SIZE_MAX) const;
  // Nearest point over the whole route.
  RouteProjection ProjectAnywhere(Vec3 p) const { return Project(p, 0.0f, LengthM() + 1.0f); }
  // The point `distanceM` along the route; before the start and past the end it
  // runs on along the first and the last leg.
  Vec3 PointAt(float distanceM) const;
  // Ground-plane distance from p to the nearest leg.
  float OffsetFrom(Vec3 p) const { return ProjectAnywhere(p).offsetM; }

  // Index of the first stop from point `firstPoint` on; Size() when none.
  // The last point is always a stop.
  size_t NextStop(size_t firstPoint) const;
  // Whether the stretch from `firstPoint` to the next stop is driven backing
  // up: a stretch has one direction, since the bus turns round only on a halt.
  bool ReverseFrom(size_t firstPoint) const;
  // The speed to hold at `distanceM`, looking only at points from `firstPoint`
  // up to the first stop among them: the faster end's speed on this leg (the
  // start's on a leg into a stop), under the braking curve to every slower
  // point ahead and to the stop.
  float TargetSpeedAt(float distanceM, size_t firstPoint) const;

  const RouteLimits& Limits() const { return m_limits; }

 private:
  float CornerLimit(size_t i) const;

  std::vector<RoutePoint> m_points;
  RouteLimits m_limits;
};

}  // namespace fs
