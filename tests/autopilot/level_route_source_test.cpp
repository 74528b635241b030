// The app's route source: the level the prefs name, parking buses smaller,
// nothing for numbers that name no level.

#include <gtest/gtest.h>

#include "autopilot/level_route_source.h"
#include "platform/prefs/memory_prefs_store.h"
#include "state/prefs_keys.h"
#include "support/engine_fixture.h"

namespace fs::test {
namespace {

// Checks that the route source turns the stored mode and level number into that level's route and
// bus scale, or into nothing. The levels made here differ only in the x of their waypoints, so the
// first waypoint's x shows which level was picked. One source is built up front and called again
// after each change of the stored numbers, so it has to read them at each call.
scenes::Level OneLevel(float x) {
  scenes::Level l;
  l.route = {{{x, 0, 0}, 5, ""}, {{x, 0, 20}, 0, "goal"}};
  return l;
}

TEST(LevelRouteSourceTest, GivesTheStoredLevelsRouteAndNothingOutOfRange) {
  scenes::GameData data;
  data.city.levels = {OneLevel(1), OneLevel(2)};
  data.parking.levels = {OneLevel(3)};
  data.impossible.levels = {OneLevel(4)};
  MemoryPrefsStore prefs;
  fs::testing::EngineFixture f;
  f.engine().SetPrefs(&prefs);
  const AutopilotRouteSource source = LevelRouteFromPrefs(data);
  struct Case {
    int mode, level;
    float x;  // the route's first x, or < 0 for none
    float scale;
  };
  // Level numbers start at 1: mode 1 with level 2 gives the second city level, whose x is 2. With
  // two city levels, 0 and 3 fall just outside the range, as modes 0 and 4 do around 1 to 3.
  const Case cases[] = {
      {1, 2, 2, 1.0f}, {2, 1, 3, kParkingBusScale}, {3, 1, 4, 1.0f},
      {1, 0, -1, 0}, {1, 3, -1, 0}, {0, 1, -1, 0}, {4, 1, -1, 0}, {2, -7, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level);
    prefs.SetInt(prefs::kCurrentModeQZ, c.mode);
    prefs.SetInt(prefs::kSelectedLevel, c.level);
    const std::optional<AutopilotRouteRequest> request = source(f.engine());
    if (c.x < 0) {
      EXPECT_FALSE(request.has_value());
      continue;
    }
    ASSERT_TRUE(request.has_value());
    ASSERT_EQ(request->waypoints.size(), 2u);
    EXPECT_FLOAT_EQ(request->waypoints[0].position.x, c.x);
    EXPECT_FLOAT_EQ(request->busScale, c.scale);
  }
}

}  // namespace
}  // namespace fs::test
