// The three full-screen formats of the ad manager: the interstitial hand-shake
// with its move-on signal, rewarded outcomes, and the reload back-off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "ads_scene.h"
#include "platform/ads_sdk/full_screen_ad.h"
#include "state/prefs_keys.h"

namespace ads_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---------------------------------------------------------------- interstitial

TEST(Interstitial, ShownAfterTheRealSecondNoticeAndMovesOnWhenClosed) {
  // Runs at normal speed and with game time stopped: the notice counts real seconds, so it has to
  // run out at time scale 0 as well.
  for (double timeScale : {1.0, 0.0}) {
    SCOPED_TRACE(testing::Message() << "time scale " << timeScale);
    AdsScene s;
    s.Build();
    s.InitializeAndLoad();
    std::shared_ptr<fs::ads::FullScreenAd> loaded = s.ads->interstitialAd;
    ASSERT_TRUE(loaded);
    s.f.engine().SetTimeScale(timeScale);

    s.ads->ShowInterstitial();
    EXPECT_FALSE(s.ads->MoveOnAfterAd());
    EXPECT_TRUE(s.Panel().ActiveSelf());
    // 58 frames stop just short of the second and three more pass it, which pins the notice's
    // length to within a few frames.
    s.f.Step(58);
    EXPECT_FALSE(s.sdk.ShownAd()) << "the notice lasts one second of real time";
    s.f.Step(3);
    ASSERT_TRUE(s.sdk.ShownAd());
    EXPECT_EQ(s.sdk.ShownAd()->format, AdFormat::Interstitial);
    // Time alone must not give the signal, so the ad is left open for three seconds before the
    // close.
    s.f.Simulate(3.0);
    EXPECT_FALSE(s.ads->MoveOnAfterAd()) << "waits for the ad to close";
    EXPECT_TRUE(s.Panel().ActiveSelf());

    s.sdk.CloseShownAd();
    s.f.Step();
    EXPECT_TRUE(s.ads->MoveOnAfterAd());
    EXPECT_FALSE(s.Panel().ActiveSelf());
    EXPECT_TRUE(loaded->IsDestroyed()) << "the closed ad is destroyed by the reload";
    // One request comes from the first load, the other from the reload that the close starts.
    EXPECT_EQ(s.CountOf(AdFormat::Interstitial), 2u);
  }
}

TEST(Interstitial, NothingLoadedMovesOnAfterOneRealSecondAndStartsALoad) {
  for (double timeScale : {1.0, 0.0}) {
    SCOPED_TRACE(testing::Message() << "time scale " << timeScale);
    AdsScene s;
    // Set before the first load, so that load fails and the manager holds no interstitial when it
    // is asked to show one.
    s.SetFill(false);
    s.Build();
    s.InitializeAndLoad();
    ASSERT_FALSE(s.ads->interstitialAd);
    s.f.engine().SetTimeScale(timeScale);
    // The failed first load has already been counted, so the test looks for one request beyond
    // this number.
    const size_t before = s.CountOf(AdFormat::Interstitial);

    s.ads->ShowInterstitial();
    EXPECT_TRUE(s.Panel().ActiveSelf());
    s.f.Step(58);
    EXPECT_FALSE(s.ads->MoveOnAfterAd());
    s.f.Step(3);
    EXPECT_TRUE(s.ads->MoveOnAfterAd());
    EXPECT_FALSE(s.Panel().ActiveSelf());
    EXPECT_EQ(s.CountOf(AdFormat::Interstitial), before + 1);
  }
}

TEST(Interstitial, OfflineMovesOnAtOnceWithoutNotice) {
  AdsScene s;
  s.Build();
  s.InitializeAndLoad();
  s.SetOnline(false);
  s.ads->ShowInterstitial();
  EXPECT_TRUE(s.ads->MoveOnAfterAd());
  // The log of changes is checked rather than the panel's present state, so a notice that came and
  // went within the call would be caught too.
  EXPECT_THAT(s.panelLog.changes, IsEmpty()) << "the notice never shows";
  // Longer than the one-second notice, so an ad that was merely delayed would have appeared by
  // now.
  s.f.Simulate(2.0);
  EXPECT_FALSE(s.sdk.ShownAd());
}

TEST(Interstitial, AFailedShowStillMovesOnAndReloads) {
  AdsScene s;
  s.Build();
  s.InitializeAndLoad();
  auto behaviour = s.sdk.GetNetworkBehaviour();
  // Set after the load has succeeded, so the ad is there and the notice runs as usual; only the
  // show at its end fails.
  behaviour.failShows = true;
  s.sdk.SetNetworkBehaviour(behaviour);
  s.ads->ShowInterstitial();
  s.f.Simulate(1.1);
  EXPECT_TRUE(s.ads->MoveOnAfterAd());
  EXPECT_FALSE(s.Panel().ActiveSelf());
  EXPECT_EQ(s.CountOf(AdFormat::Interstitial), 2u);
}

TEST(Interstitial, ASecondRequestJoinsTheOneUnderWay) {
  AdsScene s;
  s.Build();
  s.InitializeAndLoad();
  s.ads->ShowInterstitial();
  // About half of the notice. The 40 frames after the second request are less than a second, so
  // the ad can be up by then only if that request did not start the notice afresh.
  s.f.Step(30);
  s.ads->ShowInterstitial();  // during the notice
  s.f.Step(40);
  ASSERT_TRUE(s.sdk.ShownAd());
  s.ads->ShowInterstitial();  // while the ad is on screen
  s.f.Simulate(2.0);
  EXPECT_TRUE(s.sdk.ShownAd()) << "the ad on screen is not destroyed by a second request";
  EXPECT_FALSE(s.ads->MoveOnAfterAd());
  // Still only the first load: neither extra request may fetch another ad.
  EXPECT_EQ(s.CountOf(AdFormat::Interstitial), 1u);
  s.sdk.CloseShownAd();
  s.f.Step();
  EXPECT_TRUE(s.ads->MoveOnAfterAd());
}

TEST(Interstitial, ReloadingWhileTheAdIsOnScreenStillGivesTheSignal) {
  // The destroyed ad never reports closing, so its caller would wait forever.
  AdsScene s;
  s.Build();
  s.InitializeAndLoad();
  s.ads->ShowInterstitial();
  s.f.Simulate(1.1);
  ASSERT_TRUE(s.sdk.ShownAd());
  // Loading replaces the ad that is on screen. No frame is stepped before the checks, so the
  // signal and the hidden panel have to come from this call itself.
  s.ads->LoadInterstitialAd();
  EXPECT_TRUE(s.ads->MoveOnAfterAd());
  EXPECT_FALSE(s.Panel().ActiveSelf());
  EXPECT_FALSE(s.sdk.ShownAd());
}

TEST(Interstitial, AHiddenManagerStillLetsItsCallerGoOn) {
  // A hidden object runs no sequences, so the notice could never end.
  AdsScene s;
  s.Build();
  s.InitializeAndLoad();
  s.ads->Object().SetActive(false);
  s.ads->ShowInterstitial();
  // Checked without stepping a frame, so the signal has to be given inside the request.
  EXPECT_TRUE(s.ads->MoveOnAfterAd());
  EXPECT_FALSE(s.Panel().ActiveSelf());
}

// ---------------------------------------------------------------- rewarded formats

TEST(Rewarded, EarnedRewardGivesTrueAndClosingOnlyReloads) {
  AdsScene s;
  s.Build();
  s.InitializeAndLoad();
  s.ads->RewardedAdFor = "Coins";
  s.ads->ShowRewardedVideoAd();
  ASSERT_TRUE(s.sdk.ShownAd());
  EXPECT_THAT(s.outcomes, IsEmpty());
  // Earning and closing are separate events. The outcome belongs to the first, and the close that
  // follows must not add a second one.
  s.sdk.EarnShownAdReward();
  s.f.Step();
  EXPECT_THAT(s.outcomes, ElementsAre(true));
  s.sdk.CloseShownAd();
  s.f.Step();
  EXPECT_THAT(s.outcomes, ElementsAre(true));
  EXPECT_EQ(s.CountOf(AdFormat::Rewarded), 2u);
  EXPECT_EQ(s.ads->RewardedAdFor, "Coins") << "never cleared";
}

TEST(Rewarded, ClosedBeforeTheRewardGivesNoOutcome) {
  AdsScene s;
  s.Build();
  s.InitializeAndLoad();
  s.ads->ShowRewardedVideoAd();
  s.sdk.CloseShownAd();
  s.f.Simulate(1.0);
  // An early close reports nothing at all, not even false; false is the answer to a request that
  // could not be served.
  EXPECT_THAT(s.outcomes, IsEmpty());
  EXPECT_EQ(s.CountOf(AdFormat::Rewarded), 2u);
  ASSERT_TRUE(s.ads->rewardedAd);
  EXPECT_TRUE(s.ads->rewardedAd->CanShow()) << "a fresh one has loaded";
}

TEST(Rewarded, UnservableRequestGivesFalseAtOnceAndLoadsAgain) {
  struct Case {
    const char* name;
    bool online;
    bool fill;
  } cases[] = {{"offline with an ad loaded", false, true}, {"nothing loaded", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsScene s;
    s.SetFill(c.fill);
    s.Build();
    s.InitializeAndLoad();
    std::shared_ptr<fs::ads::FullScreenAd> loaded = s.ads->rewardedAd;
    ASSERT_EQ(bool(loaded), c.fill);
    // Changed only after loading, so the offline case really holds an ad that it must not show.
    s.SetOnline(c.online);
    const size_t before = s.CountOf(AdFormat::Rewarded);
    s.ads->ShowRewardedVideoAd();
    EXPECT_THAT(s.outcomes, ElementsAre(false));
    EXPECT_EQ(s.CountOf(AdFormat::Rewarded), before + 1);
    // Only the offline case had an ad. The load started by the refusal replaces it, which destroys
    // the old one.
    if (loaded) {
      EXPECT_TRUE(loaded->IsDestroyed());
    }
    EXPECT_FALSE(s.sdk.ShownAd());
  }
}

TEST(Rewarded, TheRewardedInterstitialTakesTheSamePath) {
  AdsScene s;
  s.Build();
  // Nothing has been loaded yet, so the first request is refused with false. That refusal starts
  // the load which the one-second wait below lets finish.
  EXPECT_TRUE(s.ads->IsRewardedInterstitialAdNull());
  s.ads->ShowRewardedInterstitialAd();
  EXPECT_THAT(s.outcomes, ElementsAre(false));
  s.f.Simulate(1.0);
  EXPECT_FALSE(s.ads->IsRewardedInterstitialAdNull());
  s.ads->ShowRewardedInterstitialAd();
  ASSERT_TRUE(s.sdk.ShownAd());
  EXPECT_EQ(s.sdk.ShownAd()->format, AdFormat::RewardedInterstitial);
  s.sdk.EarnShownAdReward();
  // Reward and close both arrive before the next frame, and the reward must still be reported.
  s.sdk.CloseShownAd();
  s.f.Step();
  EXPECT_THAT(s.outcomes, ElementsAre(false, true));
  EXPECT_EQ(s.CountOf(AdFormat::RewardedInterstitial), 2u);
}

// ---------------------------------------------------------------- reloads

// Seconds between successive load requests of one format.
std::vector<double> Gaps(const std::vector<fs::ads::RecordedRequest>& requests) {
  // The loop starts at the second request, so n requests give n - 1 gaps, and none or one gives an
  // empty list. Requests at 0, 2 and 6 s give 2 and 4.
  std::vector<double> gaps;
  for (size_t i = 1; i < requests.size(); ++i)
    gaps.push_back(requests[i].requestedAtSeconds - requests[i - 1].requestedAtSeconds);
  return gaps;
}

TEST(Reload, FailuresWaitTwoFourEightUpToSixtyFourSecondsForEachFormat) {
  fs::ads::AdsSdkSettings settings = QuietSdk();
  // With no fill and no latency each load fails almost at once, so the gaps measure the back-off
  // and little else.
  settings.network.fillRate = 0.0;
  settings.network.loadLatencySeconds = 0.0;
  AdsScene s(settings, /*frameSeconds=*/0.05);
  s.Build();
  s.ads->InitializeAdSdk(false);
  // Eight requests: the first and seven retries.
  s.f.Simulate(0.5 + 2 + 4 + 8 + 16 + 32 + 64 + 64 + 1.0);
  // The delay doubles from 2 and stays at 64, so the seventh retry does not wait 128. These add up
  // to 190 s; the 191.5 s simulated leave room for frame rounding but not for an eighth retry.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial}) {
    SCOPED_TRACE(std::string(fs::ads::FormatName(format)));
    std::vector<double> gaps = Gaps(s.RequestsOf(format));
    // Has to stop the test on a mismatch, because the loop below uses the gap's index to read the
    // seven expected values.
    ASSERT_EQ(gaps.size(), 7u);
    // Each retry runs on the first frame after its delay, a frame after the
    // failure arrived.
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], expected[i] + 0.075, 0.08) << i;
  }
  // Counts failures, not retries: the first load and seven retries have failed, and the eighth
  // retry is still waiting.
  EXPECT_EQ(s.ads->ReloadInterstitialAdAttempts, 8);
  EXPECT_EQ(s.ads->ReloadRewardedAdAttempts, 8);
  EXPECT_EQ(s.ads->ReloadRewardedInterstitialAdAttempts, 8);
}

TEST(Reload, ASuccessResetsTheBackOffToTwoSeconds) {
  fs::ads::AdsSdkSettings settings = QuietSdk();
  settings.network.fillRate = 0.0;
  settings.network.loadLatencySeconds = 0.0;
  AdsScene s(settings, 0.05);
  s.Build();
  s.ads->InitializeAdSdk(false);
  // Loads fail at about 0, 2 and 6 s. The next retry is due 8 s after the last, at about 14 s,
  // inside the 7.5 to 15.5 s span simulated once fill is back.
  s.f.Simulate(0.5 + 2 + 4 + 1);  // three failures
  ASSERT_EQ(s.ads->ReloadRewardedAdAttempts, 3);
  s.SetFill(true);
  s.f.Simulate(8.0);
  ASSERT_TRUE(s.ads->rewardedAd);
  EXPECT_EQ(s.ads->ReloadRewardedAdAttempts, 0);
  const size_t loads = s.CountOf(AdFormat::Rewarded);
  // Longer than the 64 s cap, so a leftover retry of whatever delay would have fired.
  s.f.Simulate(70.0);
  EXPECT_EQ(s.CountOf(AdFormat::Rewarded), loads) << "no reload left pending after the success";

  // The next failure waits two seconds, not sixteen.
  s.SetFill(false);
  // Being offline makes the manager refuse although an ad is loaded, and the refusal starts the
  // load that now fails.
  s.SetOnline(false);
  s.ads->ShowRewardedVideoAd();
  // Enough for a two-second retry but not for the four-second one after it, so the last gap is the
  // one wanted.
  s.f.Simulate(2.2);
  std::vector<double> gaps = Gaps(s.RequestsOf(AdFormat::Rewarded));
  // The load started by the refused request, then its retry.
  ASSERT_EQ(gaps.size(), loads + 1);
  // Accepts 1.995 to 2.155 s: the delay plus about three frames of 0.05 s.
  EXPECT_NEAR(gaps.back(), 2.075, 0.08);
}

TEST(Reload, RetriesWaitInGameTime) {
  fs::ads::AdsSdkSettings settings = QuietSdk();
  settings.network.fillRate = 0.0;
  settings.network.loadLatencySeconds = 0.0;
  AdsScene s(settings, 0.05);
  s.Build();
  s.ads->RemoveAdsFromGame();  // only the rewarded formats
  s.ads->InitializeAdSdk(false);
  // The first load has failed and roughly half of its two-second delay is used up when time stops.
  s.f.Simulate(1.0);
  s.f.engine().SetTimeScale(0.0);
  s.f.Simulate(10.0);
  EXPECT_EQ(s.CountOf(AdFormat::Rewarded), 1u);
  s.f.engine().SetTimeScale(1.0);
  // With the second before the stop this makes 2.5 s of game time, past the delay; the ten stopped
  // seconds count for nothing.
  s.f.Simulate(1.5);
  EXPECT_EQ(s.CountOf(AdFormat::Rewarded), 2u);
}

TEST(Reload, AnAnswerToAnOlderRequestIsDropped) {
  // Two loads in flight, the older one slower: only the newer one counts.
  for (bool olderFills : {false, true}) {
    SCOPED_TRACE(olderFills ? "older fills" : "older fails");
    AdsScene s;
    s.Build();
    s.SetFill(olderFills);
    // The older request answers after 1 s and the newer after 0.1 s, so the answers arrive in
    // reverse order.
    s.SetLatency(1.0);
    s.ads->LoadInterstitialAd();
    s.SetFill(true);
    s.SetLatency(0.1);
    s.ads->LoadInterstitialAd();
    // The newer ad is in while the older request is still under way; the next simulated second
    // brings the late answer.
    s.f.Simulate(0.3);
    std::shared_ptr<fs::ads::FullScreenAd> newer = s.ads->interstitialAd;
    ASSERT_TRUE(newer);
    s.f.Simulate(1.0);
    EXPECT_EQ(s.ads->interstitialAd, newer);
    EXPECT_TRUE(newer->CanShow());
    EXPECT_EQ(s.ads->ReloadInterstitialAdAttempts, 0);
    // Outlasts the two-second first retry, so one wrongly scheduled by the late failure would show
    // up as a third request.
    s.f.Simulate(5.0);
    EXPECT_EQ(s.CountOf(AdFormat::Interstitial), 2u) << "no retry scheduled by the stale answer";
  }
}

}  // namespace
}  // namespace ads_test
