/*
 * Exercises initialising, loading, showing, rewarding and closing of full-screen ads against a
 * simulated network and a clock the tests move by hand. Show and CloseShownAd change the SDK's
 * state at once, but the handlers hear of it in a later update, so a typical test acts, runs some
 * frames and then compares the order of entries in calls or steps. LoadNow supplies a ready ad and
 * Record logs its handlers under a given name. The last two tests do without the fixture: one
 * keeps an ad longer than its SDK, the other parses network modes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads_fixture.h"

namespace fs::ads::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(AdsSdkTest, InitializeCompletesOnAnUpdateAfterItsLatency) {
  std::optional<InitStatus> status;
  sdk.Initialize([&](InitStatus s) { status = s; });
  // The latency counts from the first frame, not from a clock origin of zero.
  Frame();
  // Measured from that first frame, 0.2 seconds falls short and 0.25 is enough, so the latency
  // lies between the two.
  Run(0.2);
  EXPECT_FALSE(status);
  EXPECT_FALSE(sdk.IsInitialized());
  Run(0.05);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->complete);
  EXPECT_TRUE(sdk.IsInitialized());
}

TEST_F(AdsSdkTest, EachFullScreenFormatLoadsAfterLatencyWithFill) {
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded,
                          AdFormat::RewardedInterstitial}) {
    SCOPED_TRACE(std::string(FormatName(format)));
    std::shared_ptr<FullScreenAd> loaded;
    std::optional<LoadError> error;
    int calls = 0;
    sdk.Load(format, "unit-a", {}, [&](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError> e) {
      loaded = std::move(ad);
      error = std::move(e);
      ++calls;
    });
    // The answer is due after 0.45 and by 0.55 seconds. Each pass starts its own load, so the wait
    // begins afresh.
    Run(0.45);
    EXPECT_EQ(calls, 0);
    Run(0.1);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(error);
    EXPECT_EQ(loaded->Format(), format);
    EXPECT_EQ(loaded->UnitId(), "unit-a");
    EXPECT_TRUE(loaded->CanShow());
  }
}

TEST_F(AdsSdkTest, LoadErrorsComeWithoutAnAd) {
  sdk.SetNetworkBehaviour(WithMode(sdk.GetNetworkBehaviour(), NetworkMode::NoFill));
  std::vector<std::pair<bool, ErrorCode>> results;
  auto record = [&](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError> error) {
    // A fatal assertion returns from this lambda only, so an answer without an error adds no
    // result and the size checks below fail.
    ASSERT_TRUE(error);
    results.emplace_back(ad != nullptr, error->code);
  };
  sdk.Load(AdFormat::Rewarded, "unit-a", {}, record);
  // An empty unit id is refused at once, without waiting for the network.
  sdk.Load(AdFormat::Interstitial, "", {}, record);
  // One frame is enough for the refused request but not for the network, so the second request is
  // answered first and the results come in reverse order of the calls.
  Run(kFrame);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], std::make_pair(false, ErrorCode::InvalidRequest));
  Run(0.5);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], std::make_pair(false, ErrorCode::NoFill));
  EXPECT_THAT(steps, ElementsAre("rewarded.load", "interstitial.load", "interstitial.failed",
                                 "rewarded.failed"));
}

TEST_F(AdsSdkTest, PartialFillIsSeededAndNearItsRate) {
  auto outcomes = [](uint32_t seed) {
    NetworkBehaviour behaviour;
    behaviour.fillRate = 0.5;
    behaviour.loadLatencySeconds = 0.0;
    behaviour.seed = seed;
    // This SDK hides the fixture's one, so each call of outcomes starts a fresh sequence that
    // depends on the seed.
    AdsSdk sdk({behaviour, {}});
    std::string filled;
    for (int i = 0; i < 200; ++i) {
      sdk.Load(AdFormat::Interstitial, "u", {},
               [&](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError>) {
                 filled += ad ? '1' : '0';
               });
    }
    // With no latency a single update answers all 200 loads. The callbacks write to filled by
    // reference, so this must come before the return.
    sdk.Update(1.0);
    return filled;
  };
  const std::string first = outcomes(7);
  ASSERT_EQ(first.size(), 200u);
  EXPECT_EQ(first, outcomes(7));
  EXPECT_NE(first, outcomes(8));
  const auto fills = std::count(first.begin(), first.end(), '1');
  // At a rate of 0.5 the mean is 100 fills with a standard deviation of about 7, so 70 and 130 lie
  // some four deviations out. The seed is fixed, so the count does not vary from run to run.
  EXPECT_GT(fills, 70);
  EXPECT_LT(fills, 130);
}

TEST_F(AdsSdkTest, RequestsRecordUnitFormatAndNonPersonalisedFlag) {
  AdRequest npa;
  npa.nonPersonalized = true;
  sdk.Load(AdFormat::Rewarded, "rw", npa, {});
  sdk.Load(AdFormat::Interstitial, "in", {}, {});
  auto banner = sdk.CreateBannerView("bn", AdSize::Banner(), AdPosition::At(AdPosition::Anchor::Top));
  banner->LoadAd(npa);
  // No time is run and the load callbacks are empty: a request is recorded when it is made,
  // whatever comes of it. Banners share the list with full-screen formats, in call order.
  const auto& requests = sdk.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].format, AdFormat::Rewarded);
  EXPECT_EQ(requests[0].unitId, "rw");
  EXPECT_TRUE(requests[0].request.nonPersonalized);
  EXPECT_EQ(requests[1].unitId, "in");
  EXPECT_FALSE(requests[1].request.nonPersonalized);
  EXPECT_EQ(requests[2].format, AdFormat::Banner);
  EXPECT_TRUE(requests[2].request.nonPersonalized);
}

TEST_F(AdsSdkTest, FailingShowReportsFailedAndNeverRewards) {
  auto ad = LoadNow(AdFormat::Rewarded);
  ASSERT_TRUE(ad);
  // The mode changes after the load, because the ad has to load properly before its show can fail.
  sdk.SetNetworkBehaviour(WithMode(sdk.GetNetworkBehaviour(), NetworkMode::FailShow));
  Record(ad, "ad");
  ad->Show(RecordReward("ad"));
  EXPECT_FALSE(sdk.ShownAd());
  EXPECT_FALSE(sdk.EarnShownAdReward());
  // Ten seconds is well past the five of auto play, so a late reward or close would have shown up
  // in calls.
  Run(10.0);
  EXPECT_THAT(calls, ElementsAre("ad failed"));
  ASSERT_TRUE(lastError);
  EXPECT_EQ(lastError->code, ErrorCode::ShowFailed);
  EXPECT_FALSE(ad->CanShow());
}

TEST_F(AdsSdkTest, ClosingARewardedAdBeforeEarningGivesNoReward) {
  auto ad = LoadNow(AdFormat::Rewarded);
  Record(ad, "ad");
  ad->Show(RecordReward("ad"));
  Run(1.0);
  EXPECT_TRUE(sdk.CloseShownAd());
  EXPECT_FALSE(sdk.ShownAd());
  // Nothing is on screen any more, so the viewer has nothing to earn.
  EXPECT_FALSE(sdk.EarnShownAdReward());
  Run(10.0);
  EXPECT_THAT(calls, ElementsAre("ad opened", "ad closed"));
}

TEST_F(AdsSdkTest, EarningThenClosingDeliversRewardBeforeClosed) {
  NetworkBehaviour behaviour = sdk.GetNetworkBehaviour();
  behaviour.reward = {"Coins", 50};
  sdk.SetNetworkBehaviour(behaviour);
  auto ad = LoadNow(AdFormat::RewardedInterstitial);
  Record(ad, "ad");
  double amount = 0;
  ad->Show([&](const Reward& reward) {
    calls.push_back("ad reward " + reward.type);
    amount = reward.amount;
  });
  Run(kFrame);
  ASSERT_TRUE(sdk.ShownAd());
  EXPECT_EQ(sdk.ShownAd()->format, AdFormat::RewardedInterstitial);
  // Earning and closing both happen between two frames, so their answers arrive in the same update
  // and their order is put to the test.
  EXPECT_TRUE(sdk.EarnShownAdReward());
  EXPECT_FALSE(sdk.EarnShownAdReward()) << "a reward is granted once";
  EXPECT_TRUE(sdk.ShownAd()->rewardEarned);
  EXPECT_TRUE(sdk.CloseShownAd());
  // The actions only queue: the game hears of them on the next frame.
  EXPECT_THAT(calls, ElementsAre("ad opened"));
  Run(kFrame);
  EXPECT_THAT(calls, ElementsAre("ad opened", "ad reward Coins", "ad closed"));
  EXPECT_EQ(amount, 50);
}

TEST_F(AdsSdkTest, AutoPlayEarnsThenClosesAfterFiveRealSeconds) {
  auto rewarded = LoadNow(AdFormat::Rewarded);
  Record(rewarded, "rw");
  rewarded->Show(RecordReward("rw"));
  Run(kFrame);
  ASSERT_TRUE(sdk.ShownAd());
  // Read only after a frame has opened the ad, as the five seconds count from the opening and not
  // from the Show call.
  const double openedAt = *sdk.ShownAd()->openedAtSeconds;
  Run(4.9);
  EXPECT_THAT(calls, ElementsAre("rw opened"));
  ASSERT_TRUE(sdk.ShownAd());
  Run(0.1);
  EXPECT_THAT(calls, ElementsAre("rw opened", "rw reward Reward", "rw closed"));
  EXPECT_FALSE(sdk.ShownAd());
  EXPECT_NEAR(now - openedAt, 5.0, 1e-6);

  // An interstitial closes on its own the same way, with nothing to earn.
  calls.clear();
  auto interstitial = LoadNow(AdFormat::Interstitial);
  Record(interstitial, "in");
  interstitial->Show(RecordReward("in"));
  Run(5.1);
  EXPECT_THAT(calls, ElementsAre("in opened", "in closed"));
}

TEST_F(AdsSdkTest, AutoPlayWithoutAutoCloseEarnsAndWaitsForTheViewer) {
  sdk.SetPlaybackBehaviour({.autoPlay = true, .autoPlaySeconds = 5.0, .autoClose = false});
  auto ad = LoadNow(AdFormat::Rewarded);
  Record(ad, "ad");
  ad->Show(RecordReward("ad"));
  Run(30.0);
  EXPECT_THAT(calls, ElementsAre("ad opened", "ad reward Reward"));
  ASSERT_TRUE(sdk.ShownAd());
  sdk.CloseShownAd();
  Run(kFrame);
  EXPECT_THAT(calls, ElementsAre("ad opened", "ad reward Reward", "ad closed"));
}

TEST_F(AdsSdkTest, AnAdShowsOnlyOnceAndOnlyOneAtATime) {
  auto first = LoadNow(AdFormat::Interstitial, "first");
  auto second = LoadNow(AdFormat::Interstitial, "second");
  Record(first, "first");
  Record(second, "second");
  first->Show();
  // The show claims the ad and the screen before any frame has run, so the second show in the same
  // frame is already refused.
  EXPECT_FALSE(first->CanShow());
  second->Show();
  Run(kFrame);
  EXPECT_THAT(calls, ElementsAre("first opened", "second failed"));
  EXPECT_EQ(lastError->code, ErrorCode::AnotherAdShowing);
  EXPECT_EQ(sdk.ShownAd()->unitId, "first");

  sdk.CloseShownAd();
  // The screen is free again here, so this failure comes from the ad having been used, not from
  // another ad showing.
  first->Show();
  Run(kFrame);
  EXPECT_THAT(calls, ElementsAre("first opened", "second failed", "first closed", "first failed"));
  EXPECT_EQ(lastError->code, ErrorCode::AdAlreadyUsed);
  EXPECT_FALSE(sdk.ShownAd());
}

// The game's closed handler destroys the ad it was called through and loads a
// new one; the handler must survive that and the new load must wait its turn.
TEST_F(AdsSdkTest, ClosedHandlerMayDestroyItsAdAndReload) {
  std::shared_ptr<FullScreenAd> held = LoadNow(AdFormat::Interstitial);
  std::shared_ptr<FullScreenAd> reloaded;
  std::string captured(200, 'x');  // a heap capture, so a freed handler shows up
  // The handler takes held by reference and the string by copy. Releasing held inside it may drop
  // the last handle to the ad that owns the handler, and reading captured afterwards checks that
  // the running handler is still alive.
  held->OnAdFullScreenContentClosed = [&, captured] {
    held->Destroy();
    held.reset();
    calls.push_back("closed " + std::to_string(captured.size()));
    sdk.Load(AdFormat::Interstitial, "unit-1", {},
             [&](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError>) { reloaded = ad; });
  };
  held->Show();
  Run(kFrame);
  sdk.CloseShownAd();
  Run(kFrame);
  EXPECT_THAT(calls, ElementsAre("closed 200"));
  EXPECT_FALSE(held);
  // The reload was issued from within the last frame's callbacks, and its own latency has to pass
  // before it is answered.
  EXPECT_FALSE(reloaded);
  Run(0.5);
  ASSERT_TRUE(reloaded);
  EXPECT_TRUE(reloaded->CanShow());
}

TEST_F(AdsSdkTest, DestroyedAdLeavesTheScreenSilently) {
  auto ad = LoadNow(AdFormat::Rewarded);
  Record(ad, "ad");
  ad->Show(RecordReward("ad"));
  ASSERT_TRUE(sdk.ShownAd());
  // No frame has run since Show, so the opened call is still waiting and is dropped along with the
  // rest.
  ad->Destroy();
  EXPECT_FALSE(sdk.ShownAd());
  EXPECT_FALSE(sdk.CloseShownAd());
  Run(10.0);
  EXPECT_THAT(calls, IsEmpty());
  EXPECT_FALSE(ad->CanShow());
}

TEST_F(AdsSdkTest, StepsOfARewardedCycleAreReportedInOrder) {
  auto ad = LoadNow(AdFormat::Rewarded);
  ad->Show([](const Reward&) {});
  Run(kFrame);
  sdk.EarnShownAdReward();
  sdk.CloseShownAd();
  Run(kFrame);
  EXPECT_THAT(steps, ElementsAre("rewarded.load", "rewarded.loaded", "rewarded.show",
                                 "rewarded.opened", "rewarded.earned", "rewarded.closed"));
}

TEST(AdsSdkLifetime, AdOutlivingItsSdkIsInert) {
  std::shared_ptr<FullScreenAd> kept;
  bool loadCalled = false;
  {
    AdsSdk sdk;
    sdk.Load(AdFormat::Interstitial, "u", {},
             [&](std::shared_ptr<FullScreenAd> ad, std::optional<LoadError>) { kept = ad; });
    // The first update gives the SDK its time, and the second, one second on, is late enough for
    // the load to be answered.
    sdk.Update(0.0);
    sdk.Update(1.0);
    // A load still in flight when the SDK goes is never answered.
    sdk.Load(AdFormat::Interstitial, "u", {},
             [&](std::shared_ptr<FullScreenAd>, std::optional<LoadError>) { loadCalled = true; });
  }
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->CanShow());
  kept->Show();
  kept->Destroy();
  EXPECT_FALSE(loadCalled);
}

TEST(NetworkMode, ParsesTheRunnerWordsAndSetsFillAndShowFailure) {
  struct Case {
    std::string_view word;
    double fillRate;
    bool failShows;
  };
  // The base values differ from what the modes should set: fill has to clear failShows and raise
  // the rate, while the latency of 2.0 must come through untouched.
  NetworkBehaviour base;
  base.fillRate = 0.3;
  base.failShows = true;
  base.loadLatencySeconds = 2.0;
  for (const Case& c : {Case{"fill", 1.0, false}, Case{"nofill", 0.0, false},
                        Case{"fail-show", 1.0, true}}) {
    const auto mode = ParseNetworkMode(c.word);
    ASSERT_TRUE(mode) << c.word;
    const NetworkBehaviour result = WithMode(base, *mode);
    EXPECT_EQ(result.fillRate, c.fillRate) << c.word;
    EXPECT_EQ(result.failShows, c.failShows) << c.word;
    EXPECT_EQ(result.loadLatencySeconds, 2.0) << c.word;
  }
  // Matching is case sensitive, and an unknown or empty word yields no mode instead of a default.
  EXPECT_FALSE(ParseNetworkMode("Fill"));
  EXPECT_FALSE(ParseNetworkMode(""));
}

}  // namespace
}  // namespace fs::ads::testing
