// The route's geometry and speed profile, without physics.

#include <gtest/gtest.h>

#include <cmath>

#include "autopilot/autopilot_route.h"

namespace fs::test {
namespace {

scenes::Waypoint W(float x, float z, float speed, const char* mark = "") { return {{x, 0, z}, speed, mark}; }

TEST(AutopilotRouteTest, DistancesAreInTheGroundPlaneDuplicatesMergeAndTheEndIsAStop) {
  const AutopilotRoute route({W(0, 0, 5), {{0, 10, 0}, 5, "dup"}, {{0, 4, 30}, 8, ""}, W(40, 30, 6)},
                             Mat4::Trs({100, 0, 0}, Quat::Identity(), Vec3::One()));
  ASSERT_EQ(route.Size(), 3u);
  EXPECT_FLOAT_EQ(route.Point(1).distanceM, 30.0f) << "height does not count";
  EXPECT_FLOAT_EQ(route.LengthM(), 70.0f);
  EXPECT_EQ(route.Point(0).mark, "dup");
  EXPECT_FLOAT_EQ(route.Point(0).position.x, 100.0f) << "placed by the level's transform";
  EXPECT_TRUE(route.Point(2).stop) << "the last point stops even at speed 6";
  EXPECT_EQ(route.NextStop(0), 2u);
  EXPECT_EQ(route.NextStop(3), 3u);
}

// Out past a bay, halt, and back along nearly the same line: before the
// halt the way back must not count, however near it lies.
TEST(AutopilotRouteTest, AStretchBackingUpIsReadOnItsOwnAfterTheHalt) {
  scenes::Waypoint back1{{0.5f, 0, 20}, 1.5f, "", true};
  scenes::Waypoint back2{{4, 0, 5}, 0, "goal", true};
  const AutopilotRoute route({W(0, 0, 4), W(0, 20, 4), W(0, 30, 0), back1, back2}, Mat4::Identity());
  EXPECT_FALSE(route.ReverseFrom(0));
  EXPECT_TRUE(route.ReverseFrom(3));
  EXPECT_EQ(route.NextStop(0), 2u);
  const Vec3 atTwentyOut{0.45f, 0, 20};
  // The whole route: the way back is nearer.
  EXPECT_GT(route.ProjectAnywhere(atTwentyOut).distanceM, 30.0f);
  // The stretch up to the halt: 20 m out, and never beyond the halt itself.
  EXPECT_NEAR(route.Project(atTwentyOut, 0, 100, 0, 1).distanceM, 20.0f, 1e-3f);
  EXPECT_NEAR(route.Project({0, 0, 40}, 25, 25, 0, 1).distanceM, 30.0f, 1e-3f) << "an overshot halt reads as on it";
  // After the halt only the way back counts.
  EXPECT_GT(route.Project(atTwentyOut, 30, 25, 2, 3).distanceM, 30.0f);
}

TEST(AutopilotRouteTest, ProjectionLooksOnlyAheadAndRunsOnPastTheEnd) {
  // A hairpin: the way back passes 8 m beside the way out.
  const AutopilotRoute route({W(0, 0, 5), W(0, 50, 5), W(8, 50, 5), W(8, 0, 0)}, Mat4::Identity());
  const Vec3 onWayOut{4.5f, 0, 20};
  EXPECT_NEAR(route.ProjectAnywhere(onWayOut).distanceM, 108.0f - 20.0f, 1e-3f) << "nearer to the way back";
  const RouteProjection ahead = route.Project(onWayOut, 18.0f, 25.0f);
  EXPECT_NEAR(ahead.distanceM, 20.0f, 1e-3f) << "the way back lies beyond the window";
  EXPECT_NEAR(ahead.offsetM, 4.5f, 1e-3f);
  EXPECT_EQ(ahead.leg, 0u);
  // Overshooting the end reads as past it, not back on it.
  EXPECT_NEAR(route.Project({8, 0, -3}, 100.0f, 25.0f).distanceM, 111.0f, 1e-3f);
  EXPECT_NEAR(route.PointAt(111.0f).z, -3.0f, 1e-3f);
  EXPECT_NEAR(route.PointAt(54.0f).x, 4.0f, 1e-3f);
  EXPECT_NEAR(route.OffsetFrom({-2, 0, 25}), 2.0f, 1e-3f);
}

TEST(AutopilotRouteTest, SpeedBrakesAheadOfSlowPointsAndStopsThenDrivesOnPastAStop) {
  RouteLimits limits;
  limits.brakeDecelMps2 = 1.0f;
  const AutopilotRoute route({W(0, 0, 10), W(0, 100, 10), W(0, 150, 2), W(0, 200, 0, "stop"), W(0, 300, 10),
                              W(0, 400, 0, "goal")},
                             Mat4::Identity(), limits);
  struct Case {
    float at;
    size_t firstPoint;
    float expected;
  };
  const Case cases[] = {
      {10, 0, 10.0f},                                  // far from anything slow
      {140, 0, std::sqrt(4.0f + 2.0f * 10.0f)},       // braking towards the 2 m/s point
      {160, 0, 2.0f},                                  // the leg into the stop at its start's pace
      {199, 0, std::sqrt(2.0f * 1.0f)},                // the last metre before the stop
      {200, 0, 0.0f},                                  // standing on it
      {200, 4, 10.0f},                                 // once stood on, the next leg's speed
      {392, 4, 4.0f},                                  // braking for the goal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_NEAR(route.TargetSpeedAt(c.at, c.firstPoint), c.expected, 1e-3f);
  }
}

TEST(AutopilotRouteTest, TighterCornersAreDrivenSlowerAndNeverAboveTheWaypointSpeed) {
  // A right-angle turn drawn as an arc of 6 pieces, at 12 m/s.
  auto cornerLimit = [](float radius) {
    std::vector<scenes::Waypoint> w{W(0, -30, 12), W(0, 0, 12)};
    for (int i = 1; i <= 6; ++i) {
      const float a = kPi - kPi / 2 * float(i) / 6.0f;
      w.push_back(W(radius + radius * std::cos(a), radius * std::sin(a), 12));
    }
    w.push_back(W(radius + 30, radius, 0));
    return AutopilotRoute(w, Mat4::Identity()).Point(4).limitMps;
  };
  float previous = 0;
  for (float radius : {8.0f, 12.0f, 20.0f, 40.0f, 200.0f}) {
    SCOPED_TRACE(radius);
    const float limit = cornerLimit(radius);
    EXPECT_GE(limit, previous);
    EXPECT_LE(limit, std::sqrt(RouteLimits{}.lateralAccelMps2 * radius) + 1e-3f);
    EXPECT_LE(limit, 12.0f);
    previous = limit;
  }
  EXPECT_LT(cornerLimit(12), 4.0f) << "the bus cannot turn 12 m at speed";
  EXPECT_FLOAT_EQ(AutopilotRoute({W(0, 0, 9), W(0, 10, 9), W(0, 20, 0)}, Mat4::Identity()).Point(1).limitMps, 9.0f);
}

TEST(AutopilotRouteTest, EmptyAndSinglePointRoutesAnswerSafely) {
  const AutopilotRoute empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.TargetSpeedAt(3, 0), 0.0f);
  EXPECT_EQ(empty.PointAt(5), Vec3{});
  const AutopilotRoute one({W(3, 4, 7)}, Mat4::Identity());
  EXPECT_EQ(one.Size(), 1u);
  EXPECT_NEAR(one.ProjectAnywhere({0, 0, 0}).offsetM, 5.0f, 1e-4f);
  EXPECT_EQ(one.TargetSpeedAt(0, 0), 0.0f);
}

}  // namespace
}  // namespace fs::test
