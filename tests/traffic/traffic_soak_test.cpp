// Every city level's traffic from the shipped data, ten minutes of it on the
// fixed step (the whole run takes well under a second a level): no car runs
// a red light or into another, none comes into the bus's stop or goal, and
// a bus standing in a crossing for a minute holds the traffic up only while
// it stands there.

#include <gtest/gtest.h>

#include "scenes/data_loader.h"
#include "traffic/traffic_fixture.h"

namespace traffic {
namespace {

namespace fsys = std::filesystem;

TEST(TrafficSoak, EveryCityLevelRunsTenMinutesWithoutAFault) {
  const scenes::DataResult data = scenes::LoadGameData(fsys::path(FS_SOURCE_DIR) / "assets");
  ASSERT_TRUE(data.Ok()) << data.error;
  int withTraffic = 0;
  for (const scenes::Level& level : data.data->city.levels) {
    SCOPED_TRACE(level.name);
    if (level.traffic.lanes.empty()) continue;
    ++withTraffic;
    TrafficSim sim(level.traffic);
    testing::Watch watch(sim);
    const Junction& first = sim.Plan().junctions.front();
    // The bus across the first crossing, facing along the main street.
    const Footprint bus{first.position, first.Forward(), 6.0f, 1.3f, 0};
    // No car's body ever reaches into the stop's bay or the goal.
    auto zoneBox = [](const scenes::Box& z) {
      const float yaw = z.yawDegrees * fs::kDegToRad;
      return testing::Watch::Box{z.position, {std::sin(yaw), 0, std::cos(yaw)}, z.size.z / 2, z.size.x / 2};
    };
    auto checkZones = [&] {
      for (const Car& c : sim.Cars()) {
        if (!sim.OnStreet(c)) continue;
        const testing::Watch::Box car = watch.BoxOf(c);
        if (level.stop) {
          ASSERT_FALSE(testing::Watch::Overlap(car, zoneBox(level.stop->zone))) << "a car in the stop";
        }
        if (level.goal) {
          ASSERT_FALSE(testing::Watch::Overlap(car, zoneBox(level.goal->zone))) << "a car in the goal";
        }
      }
    };
    for (int minute = 0; minute < 10; ++minute) {
      const bool standing = minute == 3;
      const int before = watch.Crossings();
      for (int n = 0; n < 60 * 60 && !HasFailure(); ++n) {
        watch.Step(1.0f / 60, standing ? std::optional(bus) : std::nullopt);
        if (n % 10 == 0) checkZones();
        if (!standing || n < 600) continue;
        for (const Car& c : sim.Cars()) {
          if (!sim.OnStreet(c)) continue;
          ASSERT_FALSE(first.InBox(sim.CarPosition(c), -0.5f)) << "a car drove into the bus's crossing";
        }
      }
      if (HasFailure()) return;
      // Traffic flows in every minute the bus leaves the crossings alone.
      if (!standing) {
        EXPECT_GT(watch.Crossings(), before) << "minute " << minute;
      }
    }
  }
  EXPECT_EQ(withTraffic, 15) << "every city level has traffic";
}

}  // namespace
}  // namespace traffic
