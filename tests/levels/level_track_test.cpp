// The roads the level scene builds must be drivable by a bus: probed from
// above along each level's route, the surface the wheels meet must sit at
// the route's own height (no slab standing up as a ledge, no step where
// segments meet), and no stretch of road may climb or fall more steeply than
// a bus's front overhang clears.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "level/player_handler_vx.h"
#include "platform/engine/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/data_loader.h"
#include "scenes/play_scene.h"
#include "state/prefs_keys.h"
#include "support/engine_fixture.h"
#include "support/play_world.h"
#include "traffic/traffic_director.h"

namespace {

using fs::testing::Data;
using fs::testing::PlayWorld;

std::string ModeName(int mode) { return mode == 1 ? "City" : mode == 2 ? "Parking" : "Impossible"; }

// The bus's approach angle is about 10 degrees; keep a margin below it.
constexpr float kSteepestDegrees = 8.0f;

TEST(LevelTracks, NoRoadSegmentIsSteeperThanABusCanClimb) {
  for (int mode = 1; mode <= 3; ++mode) {
    const scenes::LevelSet* set = Data().ForMode(mode);
    ASSERT_NE(set, nullptr);
    for (const scenes::Level& level : set->levels)
      for (const scenes::RoadSegment& r : level.road) {
        const float flat = std::hypot(r.to.x - r.from.x, r.to.z - r.from.z);
        const float degrees = std::atan2(std::fabs(r.to.y - r.from.y), flat) * 57.29578f;
        EXPECT_LE(degrees, kSteepestDegrees) << ModeName(mode) << " " << level.name << " from " << r.from.x << ","
                                             << r.from.z << " to " << r.to.x << "," << r.to.z;
      }
  }
}

class LevelSurface : public ::testing::TestWithParam<int> {};

// Every 0.5 m along the route: the first thing hit from 3 m above must be the
// road at the route's height. A ledge reads as a hit above it.
TEST_P(LevelSurface, RoadTopFollowsTheRouteHeight) {
  const int mode = GetParam();
  const scenes::LevelSet* set = Data().ForMode(mode);
  ASSERT_NE(set, nullptr);
  for (const scenes::Level& level : set->levels) {
    // Two frames: the colliders reach the physics world in the first steps.
    PlayWorld built(mode, int(&level - set->levels.data()) + 1, 0, 2);
    // The level's content is shown when its countdown ends; show it now.
    const char* things = mode == 1 ? "LevelThings" : mode == 2 ? "ParkingThings" : "ImpossibleThings";
    fs::SceneObject root = built.f.engine().FindIncludingHidden(things).Find(level.name);
    ASSERT_TRUE(root.IsAlive()) << things << "/" << level.name;
    root.SetActive(true);
    // Ground and road belong to the mode's environment, shown at level start.
    built.f.engine().FindIncludingHidden(mode == 3 ? "IMPENV" : "ENV").SetActive(true);
    built.f.Step(2);
    // The wheels pass through trigger zones; so do the probes. The traffic's
    // cars and people stand on the road, not in it: the probes pass them too.
    for (fs::Collider* c : built.f.engine().FindObjectsOfType<fs::Collider>())
      if (c->isTrigger || c->Object().GetComponent<traffic::TrafficCar>()) c->SetEnabled(false);
    float worstAbove = 0, worstBelow = 0;
    fs::Vec3 worstAt{};
    std::string worstName;
    for (size_t i = 1; i < level.route.size(); ++i) {
      const fs::Vec3 a = level.route[i - 1].position, b = level.route[i].position;
      const float length = std::hypot(b.x - a.x, b.z - a.z);
      for (float s = 0; s < length; s += 0.5f) {
        const fs::Vec3 p = a + (b - a) * (s / length);
        if (!level.OnRoad(p, 0.5f)) continue;  // only where the data lays road
        auto hit = built.physics.Cast(p + fs::Vec3{0, 3, 0}, {0, -1, 0}, 6.0f, ~0u);
        ASSERT_TRUE(hit.has_value()) << ModeName(mode) << " " << level.name << ": no road under " << p.x << "," << p.z;
        const float dy = hit->point.y - p.y;
        if (dy > worstAbove) worstAbove = dy, worstAt = p, worstName = hit->collider->Object().Name();
        worstBelow = std::min(worstBelow, dy);
      }
    }
    EXPECT_LT(worstAbove, 0.08f) << ModeName(mode) << " " << level.name << ": surface stands up at " << worstAt.x
                                 << "," << worstAt.z << " (" << worstName << ")";
    EXPECT_GT(worstBelow, -0.08f) << ModeName(mode) << " " << level.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelSurface, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return ModeName(info.param); });

}  // namespace
