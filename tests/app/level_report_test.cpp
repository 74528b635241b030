// What the level report reads off a level's data: route length, bends and
// the tightest gap across the route.

#include "app/level_report.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scenes/level_data.h"

namespace fs::app {
namespace {

scenes::Level Straight() {
  scenes::Level level;
  level.road.push_back({{0, 0, -10}, {0, 0, 60}, 10.0f});
  for (float z = 0; z <= 50; z += 5) level.route.push_back({{0, 0, z}, 5.0f, ""});
  return level;
}

TEST(LevelShape, NarrowestGapIsBetweenConesCarsAndTheRoadsEdge) {
  scenes::Level open = Straight();
  EXPECT_NEAR(MeasureShape(open).narrowestM, 10.0, 0.05) << "the road's edges";
  EXPECT_NEAR(MeasureShape(open).routeM, 50.0, 1e-3);
  EXPECT_EQ(MeasureShape(open).turns, 0);

  scenes::Level gate = Straight();
  gate.cones = {{-2.0f, 0, 25.0f}, {1.5f, 0, 25.0f}};
  // Cones are 0.5 m wide: from the left one's inner side to the right one's.
  EXPECT_NEAR(MeasureShape(gate).narrowestM, 3.0, 0.05);

  scenes::Level parked = Straight();
  parked.props.scenery.push_back({"car", {{3.0f, 0, 30.0f}, {2.0f, 1.5f, 4.6f}, 0}});
  // A car by the kerb: 2 m wide, its inner side 2 m right of the route.
  EXPECT_NEAR(MeasureShape(parked).narrowestM, 7.0, 0.05);
  // A pillar under a raised track does not narrow it.
  scenes::Level raised = Straight();
  for (auto& w : raised.route) w.position.y = 20;
  for (auto& r : raised.road) r.from.y = r.to.y = 20;
  raised.props.scenery.push_back({"pillar", {{0, 0, 30.0f}, {1.5f, 19.2f, 1.5f}, 0}});
  EXPECT_NEAR(MeasureShape(raised).narrowestM, 10.0, 0.05);
}

TEST(LevelShape, CountsBendsButNotTheTurnBackToReverse) {
  scenes::Level level = Straight();
  // A quarter turn to the right round a 12 m arc, then on along +x.
  for (int deg = 10; deg <= 90; deg += 10) {
    const float a = float(deg) * 0.0174533f;
    level.route.push_back({{12.0f - 12.0f * std::cos(a), 0, 50.0f + 12.0f * std::sin(a)}, 4.0f, ""});
  }
  level.route.push_back({{30, 0, 62}, 0.0f, ""});
  // Back up along the same line: a reversal, not a bend.
  level.route.push_back({{20, 0, 62}, 0.0f, "", true});
  EXPECT_EQ(MeasureShape(level).turns, 1);
}

}  // namespace
}  // namespace fs::app
