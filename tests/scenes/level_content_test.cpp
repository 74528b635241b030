// The shipped levels are drivable: a bus about 2.5 m wide and 11 m long
// (0.76 of that in the car park), turning no tighter than about 10 m, at the
// route's speeds, stays on the road, clear of cones, scenery and fail zones,
// and beats the clock with room to spare.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "scenes/data_loader.h"

namespace {

using scenes::Level;
using scenes::Mode;

constexpr float kBusHalfWidthM = 1.25f;
constexpr float kBusHeightM = 3.5f;
constexpr float kMinTurnRadiusM = 10.0f;

const scenes::GameData& Data() {
  static const scenes::DataResult result = scenes::LoadGameData(std::filesystem::path(FS_SOURCE_DIR) / "assets");
  if (!result.Ok()) ADD_FAILURE() << result.error;
  static const scenes::GameData empty;
  return result.Ok() ? *result.data : empty;
}

float BusHalfWidth(Mode mode) { return mode == Mode::Parking ? kBusHalfWidthM * 0.76f : kBusHalfWidthM; }

// Points along the route about every metre.
std::vector<fs::Vec3> Samples(const Level& level) {
  std::vector<fs::Vec3> out;
  for (size_t i = 0; i + 1 < level.route.size(); ++i) {
    const fs::Vec3 a = level.route[i].position, b = level.route[i + 1].position;
    const int steps = std::max(1, static_cast<int>(std::ceil(fs::Distance(a, b))));
    for (int k = 0; k < steps; ++k) out.push_back(fs::Lerp(a, b, static_cast<float>(k) / static_cast<float>(steps)));
  }
  out.push_back(level.route.back().position);
  return out;
}

// Distance in the ground plane from p to a box's footprint (0 inside).
float FootprintDistance(const scenes::Box& box, fs::Vec3 p) {
  const float yaw = box.yawDegrees * fs::kDegToRad;
  const fs::Vec3 d = p - box.position;
  const float lx = d.x * std::cos(yaw) - d.z * std::sin(yaw);
  const float lz = d.x * std::sin(yaw) + d.z * std::cos(yaw);
  return std::hypot(std::max(std::fabs(lx) - box.size.x / 2, 0.0f), std::max(std::fabs(lz) - box.size.z / 2, 0.0f));
}

float DistanceToRoute(const std::vector<fs::Vec3>& samples, fs::Vec3 p) {
  float best = 1e9f;
  for (const fs::Vec3& s : samples) best = std::min(best, std::hypot(s.x - p.x, s.z - p.z));
  return best;
}

class EveryLevel : public ::testing::TestWithParam<Mode> {
 protected:
  const scenes::LevelSet& Set() const { return *Data().ForMode(static_cast<int>(GetParam())); }
};

TEST_P(EveryLevel, RouteStaysOnTheRoadInsideTheArea) {
  const float margin = BusHalfWidth(GetParam());
  for (const Level& level : Set().levels) {
    SCOPED_TRACE(level.name);
    ASSERT_GE(level.route.size(), 2u);
    for (const fs::Vec3& p : Samples(level)) {
      ASSERT_TRUE(level.OnRoad(p, margin)) << "bus leaves the road at " << p.x << "," << p.y << "," << p.z;
      ASSERT_TRUE(level.area.ContainsXZ(p, 5.0f)) << p.x << "," << p.z;
      for (const scenes::Zone& z : level.zones) {
        if (z.tag == "plane") {
          // The whole bus, not only its centre, stays inside the car park.
          ASSERT_TRUE(z.box.ContainsXZ(p, 5.0f)) << "near the edge of 'plane' at " << p.x << "," << p.z;
        } else {
          const bool heightsMeet = p.y < z.box.position.y + z.box.size.y && p.y + kBusHeightM > z.box.position.y;
          ASSERT_FALSE(heightsMeet && FootprintDistance(z.box, p) < margin) << "touches 'png' at " << p.x << "," << p.z;
        }
      }
    }
  }
}

TEST_P(EveryLevel, TurnsAreWithinABusTurningCircleAndTakenSlowly) {
  for (const Level& level : Set().levels) {
    SCOPED_TRACE(level.name);
    const auto& r = level.route;
    for (size_t i = 1; i + 1 < r.size(); ++i) {
      // Where the bus halts to back up, the route turns back on itself.
      if (r[i + 1].reverse != r[i].reverse) continue;
      const fs::Vec3 a = r[i - 1].position, b = r[i].position, c = r[i + 1].position;
      const fs::Vec3 ab{b.x - a.x, 0, b.z - a.z}, bc{c.x - b.x, 0, c.z - b.z}, ac{c.x - a.x, 0, c.z - a.z};
      const float cross = std::fabs(ab.x * bc.z - ab.z * bc.x);
      if (cross < 1e-3f) continue;  // straight on
      const float radius = fs::Length(ab) * fs::Length(bc) * fs::Length(ac) / (2 * cross);
      EXPECT_GE(radius, kMinTurnRadiusM) << "at waypoint " << i;
      if (radius < 30.0f) {
        EXPECT_LE(r[i].speedMps, 6.0f) << "bend taken too fast at waypoint " << i;
      }
    }
  }
}

TEST_P(EveryLevel, ConesAndSceneryKeepClearOfTheBus) {
  const float halfWidth = BusHalfWidth(GetParam());
  for (const Level& level : Set().levels) {
    SCOPED_TRACE(level.name);
    const std::vector<fs::Vec3> samples = Samples(level);
    // Room for the bus, the cone's own half width and 0.4 m: gates and
    // slaloms pass that close, lanes leave more.
    for (const fs::Vec3& cone : level.cones)
      EXPECT_GE(DistanceToRoute(samples, cone), halfWidth + 0.25f + 0.4f) << cone.x << "," << cone.z;
    for (const scenes::Scenery& s : level.props.scenery) {
      for (const fs::Vec3& p : samples) {
        const bool heightsMeet = p.y < s.box.position.y + s.box.size.y && p.y + kBusHeightM > s.box.position.y;
        if (heightsMeet) {
          ASSERT_GT(FootprintDistance(s.box, p), halfWidth + 0.3f) << s.kind << " in the way at " << p.x << "," << p.z;
        }
      }
    }
  }
}

TEST_P(EveryLevel, RoutePassesCheckpointsAndEndsAtTheGoal) {
  for (const Level& level : Set().levels) {
    SCOPED_TRACE(level.name);
    const std::vector<fs::Vec3> samples = Samples(level);
    size_t from = 0;
    for (const scenes::Box& cp : level.checkpoints) {
      auto it = std::find_if(samples.begin() + static_cast<long>(from), samples.end(),
                             [&](fs::Vec3 p) { return cp.ContainsXZ(p); });
      ASSERT_NE(it, samples.end()) << "checkpoint missed or out of order";
      from = static_cast<size_t>(it - samples.begin());
    }
    if (level.goal) {
      // Backing into a bay, the bus's tail meets the goal behind the route's end.
      EXPECT_TRUE(level.goal->zone.ContainsXZ(level.route.back().position, level.route.back().reverse ? -6.0f : 0.0f));
      EXPECT_EQ(level.route.back().speedMps, 0.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryLevel, ::testing::Values(Mode::City, Mode::Parking, Mode::Impossible),
                         [](const auto& info) {
                           return std::string(info.param == Mode::City      ? "City"
                                              : info.param == Mode::Parking ? "Parking"
                                                                            : "Impossible");
                         });

TEST(ClockedLevels, TimeLimitLeavesAFifthOfTheClockOverPar) {
  for (const scenes::LevelSet* set : {&Data().city, &Data().parking}) {
    for (const Level& level : set->levels) {
      SCOPED_TRACE(set->file + " " + level.name);
      ASSERT_TRUE(level.timeLimitSeconds.has_value());
      ASSERT_TRUE(level.parSeconds.has_value()) << "par is measured by farestage --level-report";
      EXPECT_GE(*level.timeLimitSeconds, *level.parSeconds * 1.25f);
      EXPECT_LE(*level.timeLimitSeconds, *level.parSeconds * 1.85f);
    }
  }
  for (const Level& level : Data().impossible.levels) EXPECT_FALSE(level.timeLimitSeconds.has_value());
  // City level 1 is finished by a 35 s driver scene while its clock runs.
  EXPECT_GT(*Data().city.levels[0].timeLimitSeconds, 35.0f + 20.0f);
}

TEST(CityLevels, StopsPassengersArrowsAndEnds) {
  for (const Level& level : Data().city.levels) {
    SCOPED_TRACE(level.name);
    ASSERT_TRUE(level.stop.has_value());
    EXPECT_FALSE(level.stop->passengers.empty());
    EXPECT_GT(level.stop->passengerWalkSeconds, 0.0f);
    const bool afterArrows = std::any_of(level.props.arrows.begin(), level.props.arrows.end(),
                                         [](const scenes::ArrowGroup& g) { return g.afterBoarding; });
    const bool wantsArrows = level.number == 3 || level.number == 7 || level.number == 14;
    EXPECT_EQ(afterArrows, wantsArrows);
    if (level.number == 5) {
      // Won at the stop: the route ends there and no goal waits beyond it.
      EXPECT_FALSE(level.goal.has_value());
      EXPECT_TRUE(level.stop->zone.ContainsXZ(level.route.back().position));
    } else {
      ASSERT_TRUE(level.goal.has_value());
      EXPECT_EQ(level.goal->tag, "EndPoint");
    }
  }
  int gates = 0, washes = 0, animals = 0;
  for (const Level& level : Data().city.levels) {
    gates += static_cast<int>(level.props.gates.size());
    washes += static_cast<int>(level.props.carWashes.size());
    animals += static_cast<int>(level.props.animals.size());
  }
  EXPECT_GT(gates, 0);
  EXPECT_GT(washes, 0);
  EXPECT_GT(animals, 0);
}

TEST(ParkingAndTrackLevels, FinishZonesConesAndNarrowTracks) {
  for (const Level& level : Data().parking.levels) {
    SCOPED_TRACE(level.name);
    EXPECT_GE(level.cones.size(), 5u);  // five hits fail the level, so there must be five to hit
    ASSERT_TRUE(level.goal.has_value());
    EXPECT_EQ(level.goal->tag, "Finish");
  }
  for (const Level& level : Data().impossible.levels) {
    SCOPED_TRACE(level.name);
    ASSERT_TRUE(level.goal.has_value());
    EXPECT_EQ(level.goal->tag, "Finish");
    // Raised: the track runs well above its fail zone.
    for (const scenes::Zone& z : level.zones)
      if (z.tag == "png") {
        EXPECT_GT(level.route.front().position.y, z.box.position.y + z.box.size.y + 10.0f);
      }
  }
}

}  // namespace
