// The parking sensor's pace and what it counts as behind the bus.

#include "world/parking_sensor_vx.h"

#include <gtest/gtest.h>

namespace {

TEST(ParkingSensor, BeepsQuickenAsTheGapCloses) {
  EXPECT_FALSE(ParkingSensor_VX::BeepIntervalSeconds(3.5f).has_value()) << "out of reach: silent";
  EXPECT_FALSE(ParkingSensor_VX::BeepIntervalSeconds(ParkingSensor_VX::kReachM).has_value());
  float last = 10;
  for (float gap : {2.9f, 2.0f, 1.2f, 0.6f, 0.31f}) {
    const std::optional<float> every = ParkingSensor_VX::BeepIntervalSeconds(gap);
    ASSERT_TRUE(every.has_value()) << gap;
    EXPECT_LT(*every, last) << gap;
    last = *every;
  }
  EXPECT_NEAR(*ParkingSensor_VX::BeepIntervalSeconds(0.1f), 0.07f, 1e-6f) << "all but one tone";
  EXPECT_NEAR(*ParkingSensor_VX::BeepIntervalSeconds(0.0f), 0.07f, 1e-6f);
}

TEST(ParkingSensor, CountsOnlyWhatIsBehindTheBumperAcrossTheBusesWidth) {
  // A bus at the origin facing +z, 1 m half width, its rear bumper 4 m behind its centre.
  const fs::Quat facing = fs::Quat::Identity();
  using O = ParkingSensor_VX::Obstacle;
  auto gap = [&](std::vector<O> obstacles) {
    return ParkingSensor_VX::GapBehind({0, 0, 0}, facing, 1.0f, 4.0f, obstacles);
  };
  EXPECT_FALSE(gap({}).has_value());
  EXPECT_NEAR(*gap({{{0, 0, -6.25f}, 0.25f}}), 2.0f, 1e-4f) << "a cone 2 m behind the bumper";
  EXPECT_NEAR(*gap({{{0.9f, 0, -6.25f}, 0.25f}, {{0, 0, -5.25f}, 0.25f}}), 1.0f, 1e-4f) << "the nearer one";
  EXPECT_FALSE(gap({{{0, 0, 6}, 0.25f}}).has_value()) << "ahead of the bus";
  EXPECT_FALSE(gap({{{3, 0, -6}, 0.25f}}).has_value()) << "beside its path, not in it";
  EXPECT_FALSE(gap({{{1.5f, 0, 0}, 0.25f}}).has_value()) << "alongside";
  // Turned round (facing -z), the same cone is ahead.
  const fs::Quat back = fs::Quat::Euler({0, 180, 0});
  EXPECT_FALSE(ParkingSensor_VX::GapBehind({0, 0, 0}, back, 1.0f, 4.0f, {{{0, 0, -6.25f}, 0.25f}}).has_value());
  EXPECT_NEAR(*ParkingSensor_VX::GapBehind({0, 0, 0}, back, 1.0f, 4.0f, {{{0, 0, 6.25f}, 0.25f}}), 2.0f, 1e-4f);
}

}  // namespace
