/*
 * Exercises the gates AdsManager puts in front of ads: the remove-ads flag, consent, slot index
 * and connection. Prefs are written before Build when a test needs a stored value, because the
 * manager reads its flag at creation. Calls then go in through the manager, and results are read
 * back from the SDK's request log and drawn banners, the prefs store, the time scale and the
 * recorded outcomes. Loads finish only when a test moves the clock, so whether a check stands
 * before or after a step matters.
 */
#include "ads/ads_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ads_scene.h"
#include "platform/ads_sdk/banner_view.h"
#include "platform/ads_sdk/full_screen_ad.h"
#include "state/prefs_keys.h"

namespace ads_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---------------------------------------------------------------- creation and the remove-ads flag

TEST(AdsManagerCreation, FirstRunStoresNoAndShowsAds) {
  AdsScene s;
  s.Build();
  EXPECT_EQ(s.prefs.GetString(prefs::kIsAdRemoved), "No");
  EXPECT_FALSE(s.ads->IsAdRemoved);
  EXPECT_FALSE(s.ads->GetRemoveAdsStatus());
  EXPECT_EQ(s.ads->RewardedAdFor, "None");
  EXPECT_FALSE(s.ads->MoveOnAfterAd());
  EXPECT_EQ(s.f.engine().GetScreen().sleepTimeout, -1);
  EXPECT_TRUE(s.sdk.RaiseAdEventsOnMainThread());

  // QuietSdk needs 0.25 s for initialisation and 0.5 s for a load, so the one simulated second
  // spent here leaves the interstitial ready to show.
  s.InitializeAndLoad();
  EXPECT_EQ(s.CountOf(AdFormat::Banner), 3u);
  EXPECT_EQ(s.CountOf(AdFormat::Interstitial), 1u);
  ASSERT_TRUE(s.ads->interstitialAd);
  EXPECT_TRUE(s.ads->interstitialAd->CanShow());
}

TEST(AdsManagerCreation, AnyStoredValueButNoCountsAsRemoved) {
  // Only the exact text "No" keeps ads, and case matters: "no" and "NO" both remove them. Each
  // value gets its own scene because the flag is set when the manager is created.
  for (const char* stored : {"Yes", "no", "NO", "", "maybe"}) {
    SCOPED_TRACE(std::string("stored \"") + stored + "\"");
    AdsScene s;
    s.prefs.SetString(prefs::kIsAdRemoved, stored);
    s.Build();
    EXPECT_EQ(s.prefs.GetString(prefs::kIsAdRemoved), stored) << "a present key is left alone";
    EXPECT_TRUE(s.ads->IsAdRemoved);

    // The SDK is still initialised, but only the rewarded formats load.
    s.InitializeAndLoad();
    EXPECT_TRUE(s.sdk.IsInitialized());
    EXPECT_EQ(s.CountOf(AdFormat::Banner), 0u);
    EXPECT_EQ(s.CountOf(AdFormat::Interstitial), 0u);
    EXPECT_EQ(s.CountOf(AdFormat::Rewarded), 1u);
    EXPECT_EQ(s.CountOf(AdFormat::RewardedInterstitial), 1u);

    // Covers the valid slots 0 to 2 and one index past either end.
    for (int i = -1; i <= 3; ++i) s.ads->ShowBanner(i);
    EXPECT_THAT(s.sdk.VisibleBanners({1280, 720}), IsEmpty());
    for (const BannerAd& slot : s.ads->bannerAd) EXPECT_FALSE(slot.BannerAdView);

    s.ads->ShowInterstitial();
    // No frame is stepped before this check, so the signal must be set inside ShowInterstitial
    // itself.
    EXPECT_TRUE(s.ads->MoveOnAfterAd()) << "the move-on signal comes at once";
    EXPECT_THAT(s.panelLog.changes, IsEmpty()) << "no notice";
    s.ads->LoadInterstitialAd();
    EXPECT_EQ(s.CountOf(AdFormat::Interstitial), 0u);

    s.ads->ShowRewardedVideoAd();
    ASSERT_TRUE(s.sdk.ShownAd());
    EXPECT_EQ(s.sdk.ShownAd()->format, AdFormat::Rewarded);
    // The reward reaches rewardResultHook after one frame, while the ad is still open; closing it
    // is not required for the true outcome.
    s.sdk.EarnShownAdReward();
    s.f.Step();
    EXPECT_THAT(s.outcomes, ElementsAre(true));
  }
}

TEST(AdsManagerCreation, TheStatusReadsTheStoreButBannersFollowTheFlag) {
  AdsScene s;
  s.Build();
  // Writing the key directly bypasses the manager, so the store says "Yes" while IsAdRemoved stays
  // false. Banners obey the member, which is why slot 0 still gets a view below. Changing both
  // together takes RemoveAdsFromGame.
  s.prefs.SetString(prefs::kIsAdRemoved, "Yes");
  EXPECT_TRUE(s.ads->GetRemoveAdsStatus());
  EXPECT_FALSE(s.ads->IsAdRemoved);
  s.ads->ShowBanner(0);
  EXPECT_TRUE(s.ads->bannerAd[0].BannerAdView);

  s.ads->ResetRemoveAds();
  EXPECT_EQ(s.prefs.GetString(prefs::kIsAdRemoved), "No");
  s.ads->RemoveAdsFromGame();
  EXPECT_EQ(s.prefs.GetString(prefs::kIsAdRemoved), "Yes");
  EXPECT_TRUE(s.ads->IsAdRemoved);
}

TEST(AdsManagerCreation, RemovingAdsTakesShownBannersOffTheScreen) {
  AdsScene s;
  s.Build();
  s.ads->ShowBanner(0);
  s.ads->ShowBanner(2);
  // ShowBanner creates and loads the views without InitializeAdSdk; 0.6 s outlasts the 0.5 s load
  // latency, so both are drawn.
  s.f.Simulate(0.6);
  ASSERT_EQ(s.sdk.VisibleBanners({1280, 720}).size(), 2u);
  s.ads->RemoveAdsFromGame();
  // HideBanner ignores a game without ads, so nothing else could hide them.
  EXPECT_THAT(s.sdk.VisibleBanners({1280, 720}), IsEmpty());
  // Resetting permits banners again but does not bring back the hidden ones: only slot 0 is shown
  // anew, so the count ends at 1, not 2.
  s.ads->ResetRemoveAds();
  s.ads->ShowBanner(0);
  s.f.Simulate(0.6);
  EXPECT_EQ(s.sdk.VisibleBanners({1280, 720}).size(), 1u);
}

TEST(AdsManagerCreation, ASecondManagerDestroysItselfAndTheFirstKeepsItsSettings) {
  AdsScene s;
  AdsManager* first = s.Build();
  first->RewardedAdFor = "Coins";
  fs::SceneObject other = s.f.engine().CreateObject("AdsManager");
  AdsManager* second = other.AddComponent<AdsManager>();
  // The duplicate is only marked for destruction at this point, so its pointer works until the
  // next step and must not be used after it. The value written here must not reach the first
  // manager.
  second->InterstitialAdId = "other";
  EXPECT_TRUE(other.IsPendingDestroy());
  s.f.Step();
  EXPECT_FALSE(other.IsAlive());
  EXPECT_EQ(AdsManager::Instance(), first);
  EXPECT_EQ(first->InterstitialAdId, "int-unit");
  EXPECT_EQ(first->RewardedAdFor, "Coins");
  EXPECT_EQ(first->bannerAd.size(), 3u);
}

TEST(AdsManagerCreation, InstanceMakesABareManagerWhoseBannerCallsDoNothing) {
  AdsScene s;
  // With no manager in the scene, Instance creates one. Its slot list is empty, so even index 0 is
  // out of range for the banner calls below.
  AdsManager* bare = AdsManager::Instance();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->Object().Name(), "AdsManager");
  EXPECT_TRUE(bare->bannerAd.empty());
  EXPECT_EQ(AdsManager::Instance(), bare);
  bare->ShowBanner(0);
  bare->HideBanner(0);
  bare->DestroyBanner(0);
  EXPECT_EQ(s.CountOf(AdFormat::Banner), 0u);

  // A manager a scene brings later gives way to the bare one.
  s.Build();
  // Build returns whatever Instance gives, so s.ads is the bare manager here; the step lets the
  // scene's duplicate be destroyed.
  s.f.Step();
  EXPECT_EQ(AdsManager::Instance(), bare);
}

TEST(AdsManagerCreation, WithoutAnSdkNothingIsShownAndCallersStillMoveOn) {
  // The store and the outcomes are declared before the engine fixture, so they outlive the engine
  // and the manager whose hook writes to them.
  fs::MemoryPrefsStore store;
  std::vector<bool> outcomes;
  fs::testing::EngineFixture f;
  f.engine().SetPrefs(&store);
  f.engine().GetApplication().forcedReachability = 1;
  AdsManager* m = AdsManager::Instance();
  m->rewardResultHook = [&](bool r) { outcomes.push_back(r); };
  m->InitializeAdSdk(true);
  m->ShowBanner(0);
  m->ShowRewardedVideoAd();
  // A rewarded request that cannot be served reports false within the call. The interstitial's
  // move-on signal is only required by the end of 1.1 simulated seconds.
  EXPECT_THAT(outcomes, ElementsAre(false));
  m->ShowInterstitial();
  f.Simulate(1.1);
  EXPECT_TRUE(m->MoveOnAfterAd());
}

// ---------------------------------------------------------------- SDK set-up

TEST(AdsManagerSetup, ConfiguresTheSdkAndMarksRequestsByConsent) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "personalisation allowed" : "no consent");
    AdsScene s;
    s.Build();
    s.InitializeAndLoad(allowed);
    const fs::ads::RequestConfiguration& config = s.sdk.GetRequestConfiguration();
    EXPECT_EQ(config.maxAdContentRating, fs::ads::MaxAdContentRating::MA);
    EXPECT_EQ(config.tagForChildDirectedTreatment, fs::ads::TagForChildDirectedTreatment::False);
    EXPECT_EQ(config.tagForUnderAgeOfConsent, fs::ads::TagForUnderAgeOfConsent::False);

    std::vector<std::string> order;
    for (const auto& r : s.sdk.Requests()) {
      order.push_back(r.unitId);
      EXPECT_EQ(r.request.nonPersonalized, !allowed) << r.unitId;
    }
    // The order is pinned: banners by slot, then interstitial, rewarded and rewarded interstitial,
    // one request each.
    EXPECT_THAT(order, ElementsAre("banner-0", "banner-1", "banner-2", "int-unit", "rew-unit",
                                   "rewint-unit"));
    // Loaded slots wait hidden.
    EXPECT_THAT(s.sdk.VisibleBanners({1280, 720}), IsEmpty());
    // Reloads carry the same mark.
    s.ads->ShowRewardedVideoAd();
    // Closing the ad triggers the reload. A request is logged when it is sent, so two frames
    // suffice without waiting out the load latency.
    s.sdk.CloseShownAd();
    s.f.Step(2);
    ASSERT_EQ(s.CountOf(AdFormat::Rewarded), 2u);
    EXPECT_EQ(s.RequestsOf(AdFormat::Rewarded)[1].request.nonPersonalized, !allowed);
  }
}

TEST(AdsManagerSetup, AfterConsentIsWithdrawnEveryLaterRequestIsNonPersonalised) {
  AdsScene s;
  s.Build();
  s.InitializeAndLoad(/*personalizationAllowed=*/true);
  s.ads->DisallowAdsPersonalization();
  s.sdk.ClearRequests();
  // A rewarded reload after a show, and a banner slot loaded again.
  s.ads->ShowRewardedVideoAd();
  s.sdk.CloseShownAd();
  // Dropping the view forces ShowBanner to create and load a new one; showing a view that is still
  // held would send no request to inspect.
  s.ads->DestroyBanner(0);
  s.ads->ShowBanner(0);
  s.f.Step(2);
  std::vector<std::string> units;
  for (const auto& r : s.sdk.Requests()) {
    units.push_back(r.unitId);
    EXPECT_TRUE(r.request.nonPersonalized) << r.unitId;
  }
  EXPECT_THAT(units, ::testing::UnorderedElementsAre("rew-unit", "banner-0"));
}

TEST(AdsManagerSetup, ThePrivacyPolicyOpensItsLink) {
  AdsScene s;
  s.Build();
  s.ads->ShowPrivacyPolicy();
  EXPECT_THAT(s.f.engine().GetApplication().OpenedUrls(), ElementsAre("https://example.org/privacy"));
}

// ---------------------------------------------------------------- banner slots by index

TEST(AdsManagerBanners, IndexOutsideTheSlotsDoesNothing) {
  AdsScene s;
  s.Build();
  for (int index : {-1, 3, 100}) {
    s.ads->ShowBanner(index);
    s.ads->HideBanner(index);
    s.ads->DestroyBanner(index);
  }
  EXPECT_EQ(s.CountOf(AdFormat::Banner), 0u);
  for (const BannerAd& slot : s.ads->bannerAd) EXPECT_FALSE(slot.BannerAdView);

  // With the list emptied, index 0 is invalid too, so the bound must come from the current slot
  // list and not from a fixed three.
  s.ads->bannerAd.clear();
  s.ads->ShowBanner(0);
  EXPECT_EQ(s.CountOf(AdFormat::Banner), 0u);
}

TEST(AdsManagerBanners, ShowHideAndDestroyActOnTheSlotOfTheIndex) {
  AdsScene s;
  s.Build();
  s.ads->HideBanner(1);
  EXPECT_FALSE(s.ads->bannerAd[1].BannerAdView) << "hiding never makes a view";
  s.ads->ShowBanner(1);
  s.f.Simulate(0.6);
  auto drawn = s.sdk.VisibleBanners({1280, 720});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].unitId, "banner-1");
  s.ads->HideBanner(1);
  EXPECT_THAT(s.sdk.VisibleBanners({1280, 720}), IsEmpty());
  // This extra reference keeps the view alive after the slot lets go of it, so that its destroyed
  // state can still be read.
  std::shared_ptr<fs::ads::BannerView> view = s.ads->bannerAd[1].BannerAdView;
  s.ads->DestroyBanner(1);
  EXPECT_TRUE(view->IsDestroyed());
  EXPECT_FALSE(s.ads->bannerAd[1].BannerAdView);
}

TEST(AdsManagerBanners, InitialisingAfterTheMenuShowedSlotsHidesThemUntilShownAgain) {
  AdsScene s;
  s.Build();
  s.ads->ShowBanner(0);
  s.ads->ShowBanner(2);
  s.f.Simulate(0.6);
  ASSERT_EQ(s.sdk.VisibleBanners({1280, 720}).size(), 2u);
  // Initialising loads every slot, and loading a slot that already holds a view hides that view.
  s.InitializeAndLoad();
  EXPECT_THAT(s.sdk.VisibleBanners({1280, 720}), IsEmpty());
  // The view has already loaded, so it appears without a clock step; slot 2 stays hidden, which
  // leaves one.
  s.ads->ShowBanner(0);
  EXPECT_EQ(s.sdk.VisibleBanners({1280, 720}).size(), 1u);
}

// ---------------------------------------------------------------- no-internet gate

TEST(InternetCheck, OnlineDoesNothing) {
  AdsScene s;
  s.Build();
  // A value other than 0 or 1 reveals a check that freezes or resets the time scale when it should
  // leave it alone.
  s.f.engine().SetTimeScale(0.5);
  fs::SequenceHandle check = s.ads->StartSequence(s.ads->CheckInternetConnectionCo());
  // StartSequence runs the check up to its first wait, so an online check is finished before any
  // frame passes.
  EXPECT_FALSE(check.IsRunning());
  EXPECT_EQ(s.f.engine().TimeScale(), 0.5);
  EXPECT_FALSE(s.Popup().ActiveSelf());
}

TEST(InternetCheck, OfflineFreezesBehindThePopupUntilTheConnectionReturns) {
  AdsScene s;
  s.Build();
  s.SetOnline(false);
  fs::SequenceHandle check = s.ads->StartSequence(s.ads->CheckInternetConnectionCo());
  EXPECT_EQ(s.f.engine().TimeScale(), 0.0);
  EXPECT_TRUE(s.Popup().ActiveSelf());
  s.f.Simulate(30.0);
  EXPECT_TRUE(check.IsRunning());
  EXPECT_TRUE(s.Popup().ActiveSelf());
  EXPECT_EQ(s.f.engine().TimeScale(), 0.0);

  s.SetOnline(true);
  // The check must notice the connection while the time scale is 0, so its wait cannot depend on
  // scaled time.
  s.f.Step();
  EXPECT_FALSE(check.IsRunning());
  EXPECT_FALSE(s.Popup().ActiveSelf());
  EXPECT_EQ(s.f.engine().TimeScale(), 1.0);
}

TEST(InternetCheck, TwoChecksWhileOfflineRestoreTheGamesTimeScale) {
  // The menu and the level start each start a check; the second must not
  // save the 0 the first one set.
  AdsScene s;
  s.Build();
  s.SetOnline(false);
  fs::SequenceHandle first = s.ads->StartSequence(s.ads->CheckInternetConnectionCo());
  s.f.Step(5);
  fs::SequenceHandle second = s.ads->StartSequence(s.ads->CheckInternetConnectionCo());
  EXPECT_TRUE(second.IsRunning()) << "the second check also ends only when the connection returns";
  s.f.Step(5);
  // The scale went from 1.0 to 0 with the first check. Whichever check ends last, 1.0 must be
  // left; a saved 0 written back would keep the game frozen with the pop-up gone.
  s.SetOnline(true);
  s.f.Step(2);
  EXPECT_FALSE(first.IsRunning());
  EXPECT_FALSE(second.IsRunning());
  EXPECT_FALSE(s.Popup().ActiveSelf());
  EXPECT_EQ(s.f.engine().TimeScale(), 1.0);

  // A later outage is gated again.
  s.SetOnline(false);
  s.ads->StartSequence(s.ads->CheckInternetConnectionCo());
  EXPECT_EQ(s.f.engine().TimeScale(), 0.0);
  EXPECT_TRUE(s.Popup().ActiveSelf());
}

TEST(InternetCheck, AStoppedCheckDoesNotBlockTheNextOne) {
  AdsScene s;
  s.Build();
  s.SetOnline(false);
  fs::SequenceHandle first = s.ads->StartSequence(s.ads->CheckInternetConnectionCo());
  first.Stop();
  // Set by hand so that the next check finds the normal scale to save. If the stopped check still
  // counted as active, the new one would not freeze the game to 0 below.
  s.f.engine().SetTimeScale(1.0);
  s.f.Step();
  s.ads->StartSequence(s.ads->CheckInternetConnectionCo());
  EXPECT_EQ(s.f.engine().TimeScale(), 0.0);
  s.SetOnline(true);
  s.f.Step();
  EXPECT_EQ(s.f.engine().TimeScale(), 1.0);
}

}  // namespace
}  // namespace ads_test
