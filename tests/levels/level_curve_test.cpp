// The difficulty curve over whole modes, from the lines the per-level runs
// of the level report kept (level_report_test.cpp runs first, as this test's
// fixture): clocked limits fall from about 1.8 x par on a mode's first level
// to about 1.25 x par on its last, and a careless driver (full throttle,
// braking only to halt) loses most levels once the first few are behind.

#include <gtest/gtest.h>

#include <vector>

#include "levels/level_report_support.h"
#include "state/prefs_keys.h"

namespace {

using fs::testing::ModeName;

std::vector<nlohmann::json> ModeReport(int mode, int count) {
  std::vector<nlohmann::json> rows;
  for (int n = 1; n <= count; ++n) {
    std::optional<nlohmann::json> r = fs::testing::ReadLevelReport(mode, n);
    EXPECT_TRUE(r.has_value()) << ModeName(mode) << " " << n << ": no report line (its run failed?)";
    if (r) rows.push_back(*r);
  }
  return rows;
}

TEST(LevelCurve, ClockedLimitsFallFromAboutOnePointEightToAboutOnePointTwoFiveTimesPar) {
  for (int mode : {prefs::kModeCity, prefs::kModeParking}) {
    SCOPED_TRACE(ModeName(mode));
    const int count = mode == prefs::kModeCity ? prefs::kCityLevelCount : prefs::kParkingLevelCount;
    const std::vector<nlohmann::json> rows = ModeReport(mode, count);
    ASSERT_EQ(int(rows.size()), count);
    std::vector<double> ratio;
    for (const nlohmann::json& r : rows) {
      ASSERT_TRUE(r["limitS"].is_number() && r["parS"].is_number()) << r.dump();
      ratio.push_back(r["limitS"].get<double>() / r["parS"].get<double>());
    }
    EXPECT_NEAR(ratio.front(), 1.8, 0.06);
    EXPECT_NEAR(ratio.back(), 1.25, 0.04);
    // Falling level by level; rounding the limit up to the second may lift one a little.
    for (size_t i = 1; i < ratio.size(); ++i) EXPECT_LE(ratio[i], ratio[i - 1] + 0.03) << "level " << i + 1;
  }
}

TEST(LevelCurve, ImpossibleTracksRunNoClock) {
  for (const nlohmann::json& r : ModeReport(prefs::kModeImpossible, prefs::kImpossibleLevelCount)) {
    EXPECT_TRUE(r["limitS"].is_null()) << r.dump();
    EXPECT_EQ(r["autopilot"], "won") << r.dump();
  }
}

TEST(LevelCurve, ACarelessDriverLosesMostLevelsAfterTheFirstFew) {
  struct Rule {
    int mode, count, from;  // levels from `from` on count
    double share;
  };
  for (const Rule& rule : {Rule{prefs::kModeCity, prefs::kCityLevelCount, 4, 0.6},
                           Rule{prefs::kModeParking, prefs::kParkingLevelCount, 4, 0.6},
                           Rule{prefs::kModeImpossible, prefs::kImpossibleLevelCount, 3, 0.8}}) {
    SCOPED_TRACE(ModeName(rule.mode));
    const std::vector<nlohmann::json> rows = ModeReport(rule.mode, rule.count);
    int counted = 0, lost = 0;
    for (const nlohmann::json& r : rows) {
      if (r["level"].get<int>() < rule.from) continue;
      ++counted;
      const std::string how = r["careless"].get<std::string>();
      EXPECT_TRUE(how == "won" || how == "time" || how == "cone" || how == "zone" || how == "stuck") << how;
      lost += how != "won";
    }
    ASSERT_GT(counted, 0);
    EXPECT_GE(double(lost) / counted, rule.share) << lost << " of " << counted << " lost";
  }
}

// The town's traffic is felt: a driver who ignores the signals runs red
// lights on most city levels and, crossing on red, meets the cars.
TEST(LevelCurve, ACarelessDriverRunsRedLightsAndIntoCarsInTown) {
  // Ignoring the traffic, it runs a red light or into a car on most city
  // levels (a car in its own lane often stops it before the next signal).
  int levels = 0, withFault = 0, redLights = 0, touches = 0;
  for (const nlohmann::json& r : ModeReport(prefs::kModeCity, prefs::kCityLevelCount)) {
    ++levels;
    const int red = r["carelessRedLights"].get<int>(), cars = r["carelessCarTouches"].get<int>();
    withFault += red > 0 || cars > 0;
    redLights += red;
    touches += cars;
  }
  ASSERT_GT(levels, 0);
  EXPECT_GE(double(withFault) / levels, 0.5) << withFault << " of " << levels;
  EXPECT_GT(redLights, 0);
  EXPECT_GT(touches, 0);
}

}  // namespace
