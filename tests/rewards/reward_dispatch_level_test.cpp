// The level side of the reward dispatch: the three level kinds reach the
// live level controller, and their failures show its no-advertisement pop-up.

#include <gtest/gtest.h>

#include "level/level_scene.h"
#include "rewards/reward_dispatch.h"
#include "state/prefs_keys.h"

namespace {

TEST(RewardDispatchLevel, LevelKindsReachTheLevelControllerBothWays) {
  level_test::LevelScene s(1, 3);
  s.Load();
  PlayerHandler_VX* level = s.handler;
  ASSERT_NE(level, nullptr);
  const int32_t before = s.prefs.GetInt(prefs::kCoins);

  rewards::RewardedVideoAdResult(rewards::kRewardCoinsDouble, true);
  EXPECT_EQ(s.prefs.GetInt(prefs::kCoins), before + 500) << "double coins adds 500 on the complete panel";

  level->NoAdPopUp.SetActive(false);
  for (std::string_view kind : {rewards::kRewardSkipLevel, rewards::kRewardCoinsDouble, rewards::kRewardCutsceneCut}) {
    level->NoAdPopUp.SetActive(false);
    rewards::RewardedVideoAdResult(kind, false);
    EXPECT_TRUE(level->NoAdPopUp.ActiveSelf()) << kind << ": a failed level reward shows the level's pop-up";
  }
  // A menu kind that failed leaves the level's pop-up alone.
  level->NoAdPopUp.SetActive(false);
  rewards::RewardedVideoAdResult(rewards::kRewardCoins, false);
  EXPECT_FALSE(level->NoAdPopUp.ActiveSelf());
}

TEST(RewardDispatchLevel, ARewardAfterTheLevelWasLeftGrantsNothing) {
  level_test::LevelScene s(1, 3);
  s.Load();
  const int32_t before = s.prefs.GetInt(prefs::kCoins);
  s.engine().LoadScene(1);
  s.f.Step(2);
  rewards::RewardedVideoAdResult(rewards::kRewardCoinsDouble, true);
  EXPECT_EQ(s.prefs.GetInt(prefs::kCoins), before);
}

}  // namespace
