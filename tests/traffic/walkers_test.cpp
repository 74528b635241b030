// When a pedestrian at a crossing steps out: never in front of a bus that is
// coming on within reach, always in front of one that stands well short.

#include <gtest/gtest.h>

#include "traffic/walkers.h"

namespace traffic {
namespace {

TEST(CrossingWalker, StepsOutOnlyWhenTheBusCannotReachTheCrossingFirst) {
  const fs::Vec3 crossing{0, 0, 0};
  const struct {
    const char* what;
    fs::Vec3 bus, forward;
    float speedMps;
    bool safe;
  } cases[] = {
      {"coming on, 60 m off", {0, 0, -60}, {0, 0, 1}, 10, false},
      {"coming on, 150 m off", {0, 0, -150}, {0, 0, 1}, 10, true},
      {"gone past", {0, 0, 20}, {0, 0, 1}, 10, true},
      {"backing towards it", {0, 0, 30}, {0, 0, 1}, -2, false},
      {"standing at the stop short of it", {0, 0, -9}, {0, 0, 1}, 0, true},
      {"standing on it", {0, 0, -3}, {0, 0, 1}, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CrossingWalker::SafeToCross(crossing, c.bus, c.forward, c.speedMps, 120.0f), c.safe) << c.what;
}

}  // namespace
}  // namespace traffic
