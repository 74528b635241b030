// The autopilot driving whole levels of the game's data on their roads alone
// (flat slabs, no scenery, no level rules): it must reach the goal inside the
// level's time and keep the bus on the road. Prints the time margin per level.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "drive_scene.h"
#include "scenes/data_loader.h"

namespace fs::test {
namespace {

const scenes::GameData& Data() {
  static const scenes::DataResult result = scenes::LoadGameData(std::filesystem::path(FS_SOURCE_DIR) / "assets");
  return *result.data;
}

// How far the bus's footprint reaches off the road: the worst of its centre and
// its four body corners, each measured to the nearest segment.
float OffRoadBy(const scenes::Level& level, SceneObject bus) {
  const VehicleTuning t = VehicleTuning::Bus();
  const Vec3 s = bus.LocalScale();
  const float hx = t.bodyHalfExtents.x * s.x, hz = t.bodyHalfExtents.z * s.z;
  const Vec3 offsets[] = {{0, 0, 0}, {hx, 0, hz}, {-hx, 0, hz}, {hx, 0, -hz}, {-hx, 0, -hz}};
  float worst = -1e9f;
  for (Vec3 o : offsets) {
    const Vec3 p = bus.Position() + bus.Rotation().Rotate(Scale(o, {1, 0, 1}) + Vec3{0, 0, t.bodyCenter.z * s.z});
    float best = 1e9f;
    for (const scenes::RoadSegment& r : level.road) best = std::min(best, r.OutsideBy(p));
    worst = std::max(worst, best);
  }
  return worst;
}

// The road as the level scene lays it, run-on past each end included.
void BuildRoad(DriveScene& s, const scenes::Level& level) {
  for (const scenes::RoadSegment& r : level.road) s.Road(r.from, r.to, r.widthM, level.RunOnM(r, r.from), level.RunOnM(r, r.to));
}

struct LevelCase {
  int mode;
  int number;
};

class LevelDriveTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelDriveTest, DrivesTheRouteToTheGoalOnTheRoadInTime) {
  ASSERT_TRUE(scenes::LoadGameData(std::filesystem::path(FS_SOURCE_DIR) / "assets").Ok());
  const LevelCase c = GetParam();
  const scenes::LevelSet* set = Data().ForMode(c.mode);
  ASSERT_NE(set, nullptr);
  const scenes::Level* level = set->Find(c.number);
  ASSERT_NE(level, nullptr);
  ASSERT_GE(level->route.size(), 2u);
  // Boarding holds the bus at the stop in the game; the clock runs on meanwhile.
  const float boarding = level->stop ? level->stop->passengerWalkSeconds : 0.0f;
  // The impossible tracks run no clock: allow half as long again as the route's own pace.
  const float limit = level->timeLimitSeconds ? *level->timeLimitSeconds : level->RouteSeconds() * 1.5f;

  DriveScene s;
  BuildRoad(s, *level);
  const float scale = c.mode == 2 ? 0.76f : 1.0f;
  const scenes::Pose start = set->sharedStart ? *set->sharedStart : level->start;
  SceneObject bus = s.MakeBus(start.position, start.yawDegrees, scale);
  s.autopilot.UseLevel(*level, scale);

  float offRoad = -1e9f;
  const DriveRecord r = s.DriveToEnd(bus, limit - boarding + 5.0f,
                                     [&](SceneObject b) { offRoad = std::max(offRoad, OffRoadBy(*level, b)); });
  const double taken = r.seconds + boarding;
  std::printf("[ margin   ] %s %s: limit %.1f s, taken %.1f s (boarding %.1f), margin %.1f s, off road by %.2f m\n",
              c.mode == 1 ? "city" : c.mode == 2 ? "parking" : "impossible", level->name.c_str(), limit, taken,
              boarding, limit - taken, offRoad);
  RecordProperty("margin_seconds", std::to_string(limit - taken));
  EXPECT_TRUE(r.arrived) << "at " << s.autopilot.ProgressM() << " of " << s.autopilot.Route().LengthM() << " m";
  EXPECT_LT(taken, limit);
  EXPECT_LE(offRoad, 0.5f);
  const scenes::Waypoint& goal = level->route.back();
  EXPECT_LT(std::hypot(bus.Position().x - goal.position.x, bus.Position().z - goal.position.z), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Sample, LevelDriveTest,
                         ::testing::Values(LevelCase{1, 3}, LevelCase{2, 1}, LevelCase{3, 1}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           return std::string(info.param.mode == 1 ? "City" : info.param.mode == 2 ? "Parking" : "Impossible") +
                                  std::to_string(info.param.number);
                         });

}  // namespace
}  // namespace fs::test
