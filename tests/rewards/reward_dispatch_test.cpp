/*
 * Checks what the result of a rewarded advertisement does to the main menu: which kinds pay, which
 * panels and pop-ups change, and what is logged. Results arrive either directly through
 * rewards::RewardedVideoAdResult or by way of AdsManager and its rewardResultHook. Where nothing
 * may be paid, the tests snapshot the saves with Store() once the menu is open and compare them
 * afterwards, so writes made while opening do not count.
 */
#include "rewards/reward_dispatch.h"

#include <gtest/gtest.h>

#include "menus/menu_fixture.h"

namespace {

using menutest::MenuScene;

TEST(RewardDispatch, EarnedRewardWithNoKindGrantsNothingAndReportsNone) {
  MenuScene s;
  s.prefs.SetInt("Coins", 40);
  s.Open();
  AdsManager* ads = AdsManager::Instance();
  ASSERT_EQ(ads->RewardedAdFor, "None");
  // Both panels are opened by hand because a paid reward closes RewardP_VX; finding them still
  // open below shows that nothing was paid.
  s.menu->RewardP_VX.SetActive(true);
  s.menu->RewardedP.SetActive(true);
  const auto before = s.Store();
  // Through the ad manager's own seam, as its reward callback calls it.
  ASSERT_TRUE(static_cast<bool>(ads->rewardResultHook));
  ads->rewardResultHook(true);
  EXPECT_EQ(s.Store(), before);
  EXPECT_TRUE(s.Shown("RewardP_VX"));
  EXPECT_TRUE(s.Shown("RewardedP"));
  EXPECT_FALSE(s.Shown("CongratsPopUp"));
  EXPECT_EQ(s.Events(), std::vector<std::string>{"rewarded_for_None"});
}

TEST(RewardDispatch, KindsCompareExactlyAndLevelKindsLeaveTheMenuAlone) {
  MenuScene s;
  s.Open();
  const auto before = s.Store();
  // The first three are near misses of the kinds the menu asks for, "Coins" and "unlockVX": two
  // differ in case, one has a trailing space. Each is still logged under the exact text passed in,
  // so only the payout depends on the match.
  for (const char* kind : {"coins", "Coins ", "UnlockVX", "SkipLevel", "CoinsDouble", "CutsceneCut"})
    rewards::RewardedVideoAdResult(kind, true);
  EXPECT_EQ(s.Store(), before);
  EXPECT_FALSE(s.Shown("CongratsPopUp"));
  EXPECT_EQ(s.Events(), (std::vector<std::string>{"rewarded_for_coins", "rewarded_for_Coins ",
                                                  "rewarded_for_UnlockVX", "rewarded_for_SkipLevel",
                                                  "rewarded_for_CoinsDouble", "rewarded_for_CutsceneCut"}));
  // A failure of a kind that is not the menu's shows no pop-up either.
  for (const char* kind : {"None", "SkipLevel", "coins"}) rewards::RewardedVideoAdResult(kind, false);
  EXPECT_FALSE(s.Shown("NoAdPopUp"));
}

TEST(RewardDispatch, OfflineCoinRequestShowsTheMenusNoAdPopUpAtOnceAndSendsNothing) {
  for (const char* kind : {"Coins", "unlockVX"}) {
    MenuScene s;
    s.Open();
    s.f.engine().GetApplication().forcedReachability = 0;
    s.menu->RewardP_VX.SetActive(true);
    s.menu->RewardedP.SetActive(true);
    const auto before = s.Store();
    if (std::string_view(kind) == "Coins")
      s.menu->ShowRewardedAdForCash();
    else
      s.menu->ShowRewardedAdPU();
    EXPECT_EQ(AdsManager::Instance()->RewardedAdFor, kind);
    EXPECT_TRUE(s.Shown("NoAdPopUp")) << kind;
    // The panel that asked stays open; nothing is written or sent.
    EXPECT_TRUE(s.Shown("RewardP_VX"));
    EXPECT_TRUE(s.Shown("RewardedP"));
    EXPECT_EQ(s.Store(), before);
    EXPECT_TRUE(s.Events().empty());
    // With the time scale at 0, a timer on scaled time would never run out, so the pop-up has to
    // count unscaled time to be gone after 3.1 s. The scale must be back at 1 by then.
    s.f.engine().SetTimeScale(0);
    s.f.Simulate(3.1);
    EXPECT_FALSE(s.Shown("NoAdPopUp")) << kind;
    EXPECT_EQ(s.f.engine().TimeScale(), 1.0);
  }
}

TEST(RewardDispatch, EarnedCoinAdvertisementPaysThroughTheAdManager) {
  MenuScene s;
  s.Open();
  AdsManager* ads = AdsManager::Instance();
  ads->RewardedAdId = "rewarded-unit";
  ads->InitializeAdSdk(false);
  s.f.Simulate(1.0);  // initialised, rewarded ad loaded
  ASSERT_NE(ads->rewardedAd, nullptr);
  s.menu->onRewardBtn();
  s.menu->ShowRewardedAdForCash();
  ASSERT_TRUE(s.ads.ShownAd().has_value());
  EXPECT_TRUE(s.ads.EarnShownAdReward());
  s.f.Step(2);
  // The saves held no coins before, so 500 is the whole grant.
  EXPECT_EQ(s.prefs.GetInt("Coins"), 500);
  EXPECT_EQ(s.menu->Coins->text, "500");
  EXPECT_FALSE(s.Shown("RewardP_VX"));
  EXPECT_TRUE(s.Shown("CongratsPopUp"));
  auto events = s.Events();
  // Only this event is counted, so others in the list do not matter; exactly one means the reward
  // was not dispatched twice.
  EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded_for_Coins"), 1);
}

TEST(RewardDispatch, RewardForAMenuThatWasLeftGrantsNothing) {
  MenuScene s;
  s.Open();
  s.f.engine().LoadScene(2);
  s.f.Step();
  ASSERT_EQ(s.f.engine().ActiveSceneName(), "PlayScene");
  rewards::RewardedVideoAdResult("Coins", true);
  rewards::RewardedVideoAdResult("Coins", false);
  // HasKey would also catch a write of 0, which comparing the amount would miss.
  EXPECT_FALSE(s.prefs.HasKey("Coins"));
  // The success is logged even with the menu gone, while the failure adds no event.
  EXPECT_EQ(s.Events(), std::vector<std::string>{"rewarded_for_Coins"});
}

}  // namespace
