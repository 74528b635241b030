// Pause, result panels, reward offers, pop-ups and navigation of the level
// controller.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "level/level_bus.h"
#include "level/level_handlers.h"
#include "level/level_scene.h"
#include "level/player_handler_vx.h"
#include "state/handler_registry.h"

namespace {

using level_test::LevelScene;
using Result = PlayerHandler_VX::LevelResult;

using level_test::CountOf;
using level_test::kFrameSlack;
using level_test::RecordingBus;

RecordingBus* AddRecordingBus(LevelScene& s) {
  RecordingBus* bus = nullptr;
  s.extra = [&bus](fs::Engine&, LevelScene& scene) { bus = scene.buses[0].AddComponent<RecordingBus>(); };
  s.Load();
  // Only this load: a later one (the next level) must not write to `bus`.
  s.extra = nullptr;
  return bus;
}

// ---- pause

TEST(Pause, FreezesTheClockAndTheCountdownWhileTheInstructionRevealGoesOn) {
  // A parking level: after its intro cutscene the clock already runs during
  // the countdown, so both are running when the pause comes.
  LevelScene s(2, 3);
  s.extra = [](fs::Engine&, LevelScene& scene) { scene.handler->DescriptionParking[2] = std::string(300, 'x'); };
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnclickStoryLine();
  s.f.Simulate(6.0 + 1.0);  // cutscene, then 1 s into the countdown
  ASSERT_TRUE(h.StartT[2].ActiveSelf());
  ASSERT_LT(h.VX_time, 203.0f);

  h.OnClickPause_VX();
  EXPECT_FALSE(h.CanvasCBTn.ActiveSelf());
  EXPECT_EQ(s.engine().Audio().ListenerVolume(), 0.0f);
  s.f.Step(1);  // ads removed: the move-on signal is already given
  EXPECT_TRUE(h.PausePanel_VX.ActiveSelf());
  EXPECT_TRUE(h.PauseAd);
  EXPECT_EQ(s.engine().TimeScale(), 0.0);

  const float clockAtPause = h.VX_time;
  const size_t revealedAtPause = h.VXLevelInstruction->text.size();
  s.f.Simulate(3.0);
  EXPECT_EQ(h.VX_time, clockAtPause);
  EXPECT_TRUE(h.StartT[2].ActiveSelf());
  EXPECT_FALSE(h.StartT[1].ActiveSelf());
  EXPECT_GE(h.VXLevelInstruction->text.size(), revealedAtPause + 25);

  h.OnClickResume_VX();
  EXPECT_EQ(s.engine().TimeScale(), 1.0);
  EXPECT_TRUE(h.CanvasCBTn.ActiveSelf());
  EXPECT_FALSE(h.PausePanel_VX.ActiveSelf());
  EXPECT_EQ(s.engine().Audio().ListenerVolume(), 1.0f);
  s.f.Simulate(0.5);
  EXPECT_TRUE(h.StartT[1].ActiveSelf());
  EXPECT_LT(h.VX_time, clockAtPause);
}

TEST(Pause, ThePlayersSoundSettingHoldsThroughEnteringPausingAndResuming) {
  // Entering and resuming restore what the menu stored; only "off" mutes.
  struct Case {
    std::optional<int32_t> stored;
    float volume;
  } cases[] = {{std::nullopt, 1.0f}, {prefs::kSoundOn, 1.0f}, {prefs::kSoundOff, 0.0f}, {7, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    LevelScene s(2, 3);
    if (c.stored) s.prefs.SetInt(prefs::kSoundOnOrOff, *c.stored);
    // What the menu left: the opposite, so a reset would show.
    s.engine().Audio().SetListenerVolume(1.0f - c.volume);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    EXPECT_EQ(s.engine().Audio().ListenerVolume(), c.volume);
    h.OnclickStoryLine();
    s.f.Simulate(7.0);
    h.OnClickPause_VX();
    s.f.Step(1);
    EXPECT_EQ(s.engine().Audio().ListenerVolume(), 0.0f);
    h.OnClickResume_VX();
    EXPECT_EQ(s.engine().Audio().ListenerVolume(), c.volume);
  }
}

TEST(Pause, FreezesAtThePressWaitsForTheInterstitialAndEveryPauseAsksForAnother) {
  LevelScene s(1, 3);
  s.EnableAds();
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  // The level is being driven: its clock runs.
  h.VX_time = 50.0f;
  h.VX_EngineStart = true;
  for (int pause = 0; pause < 2; ++pause) {
    s.f.Simulate(1.0);
    ASSERT_LT(h.VX_time, 50.0f - 0.9f * float(pause + 1)) << "pause " << pause;
    h.OnClickPause_VX();
    // Frozen before the interstitial, not after it: nothing runs under the ad.
    EXPECT_EQ(s.engine().TimeScale(), 0.0);
    const float clockAtPress = h.VX_time;
    s.f.Simulate(1.1);  // the one-second notice, then the advertisement
    ASSERT_TRUE(s.AdOnScreen()) << "pause " << pause;
    EXPECT_FALSE(h.PausePanel_VX.ActiveSelf());
    s.f.Simulate(4.0);
    EXPECT_EQ(h.VX_time, clockAtPress);
    EXPECT_EQ(s.engine().TimeScale(), 0.0);
    ASSERT_TRUE(s.CloseAd());
    s.f.Step(2);
    EXPECT_TRUE(h.PausePanel_VX.ActiveSelf());
    EXPECT_EQ(s.engine().TimeScale(), 0.0);
    EXPECT_TRUE(h.PauseAd);
    h.OnClickResume_VX();
    s.f.Simulate(0.5);  // the next interstitial loads
  }
}

// ---- result sequences

using SequenceOf = fs::Sequence (PlayerHandler_VX::*)();

struct ResultCase {
  const char* name;
  SequenceOf sequence;
  const char* panel;
  const char* event;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultPanel : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultPanel, ShowsFiveAndAHalfRealSecondsAfterTheInterstitialCloses) {
  const ResultCase c = GetParam();
  LevelScene s(1, 3);
  s.EnableAds();
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  s.engine().SetTimeScale(0);  // as the callers leave it
  h.StartSequence((h.*c.sequence)());
  s.f.Simulate(3.0);  // the advertisement stays up as long as the viewer likes
  ASSERT_TRUE(s.AdOnScreen());
  EXPECT_FALSE(h.LoadingPannel.ActiveSelf());
  const double closedAt = s.engine().GetTime().RealTime();
  ASSERT_TRUE(s.CloseAd());
  s.f.Simulate(7.0);

  const double loadingAt = s.timeline.RealTimeOf("LoadingPannel", true);
  const double panelAt = s.timeline.RealTimeOf(c.panel, true);
  EXPECT_NEAR(loadingAt - closedAt, 0.0, kFrameSlack);
  EXPECT_NEAR(panelAt - closedAt, 5.5, kFrameSlack);
  EXPECT_NEAR(s.timeline.RealTimeOf("LoadingPannel", false, closedAt), panelAt, 1e-9);
  EXPECT_EQ(CountOf(s.log.lines, c.event), 1);
  EXPECT_EQ(s.engine().TimeScale(), 0.0);  // neither sequence touches it
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ResultPanel,
    ::testing::Values(ResultCase{"Loading", &PlayerHandler_VX::Loading, "failedP", "failmode01level03"},
                      ResultCase{"LoadingC", &PlayerHandler_VX::LoadingC, "CompleteP", "completemode01level03"}));

TEST(ResultPanel, ALevelShowsOneResultHoweverManyTimesOneIsAskedFor) {
  struct Case {
    SequenceOf first, second;
    const char *shown, *notShown, *event, *noEvent;
  };
  const Case cases[] = {
      // Two fail zones entered in one frame.
      {&PlayerHandler_VX::Loading, &PlayerHandler_VX::Loading, "failedP", "CompleteP", "failmode01level03",
       "completemode01level03"},
      // The win's sequence started twice (a parking end with a cutscene).
      {&PlayerHandler_VX::LoadingC, &PlayerHandler_VX::LoadingC, "CompleteP", "failedP", "completemode01level03",
       "failmode01level03"},
      // A failure after the win, and a win after the failure.
      {&PlayerHandler_VX::LoadingC, &PlayerHandler_VX::Loading, "CompleteP", "failedP", "completemode01level03",
       "failmode01level03"},
      {&PlayerHandler_VX::Loading, &PlayerHandler_VX::LoadingC, "failedP", "CompleteP", "failmode01level03",
       "completemode01level03"},
  };
  for (const Case& c : cases) {
    LevelScene s(1, 3);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.StartSequence((h.*c.first)());
    h.StartSequence((h.*c.second)());
    s.f.Simulate(3.0);
    h.StartSequence((h.*c.second)());  // and once more, later
    s.f.Simulate(7.0);
    EXPECT_EQ(s.timeline.Count(c.shown, true), 1) << c.shown;
    EXPECT_EQ(s.timeline.Count(c.notShown, true), 0) << c.shown;
    EXPECT_EQ(s.timeline.Count("LoadingPannel", true), 1) << c.shown;
    EXPECT_EQ(CountOf(s.log.lines, c.event), 1) << c.shown;
    EXPECT_EQ(CountOf(s.log.lines, c.noEvent), 0) << c.shown;
  }
}

// ---- reward offers

TEST(RewardOffers, EachOfferNamesItsRewardBeforeAskingAndDismissingShowsThePanelBody) {
  struct Case {
    void (PlayerHandler_VX::*offer)();
    const char* kind;
    int clicksBeforeTheRequest;
  };
  for (Case c : {Case{&PlayerHandler_VX::ShowRewardedAdForCash, "CoinsDouble", 0},
                 Case{&PlayerHandler_VX::ShowRewardedAdForLevelS, "SkipLevel", 1},
                 Case{&PlayerHandler_VX::AdCutscene, "CutsceneCut", 0}}) {
    LevelScene s(1, 3);
    s.Load();
    std::vector<std::pair<std::string, bool>> outcomes;
    int clicksAtOutcome = -1;
    AdsManager::Instance()->rewardResultHook = [&](bool result) {
      outcomes.emplace_back(AdsManager::Instance()->RewardedAdFor, result);
      clicksAtOutcome = CountOf(s.Sounds(), "VX_buttonClick");
    };
    (s.handler->*c.offer)();
    // Nothing is loaded, so the request fails at once, inside the call.
    ASSERT_EQ(outcomes.size(), 1u) << c.kind;
    EXPECT_EQ(outcomes[0], (std::pair<std::string, bool>{c.kind, false}));
    EXPECT_EQ(clicksAtOutcome, c.clicksBeforeTheRequest) << c.kind;
    EXPECT_EQ(CountOf(s.Sounds(), "VX_buttonClick"), 1) << c.kind;
  }

  LevelScene s(1, 3);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnskipRewardVideo();
  EXPECT_FALSE(h.Rewardbtn.ActiveSelf());
  EXPECT_TRUE(h.CompleteBg.ActiveSelf());
  h.OnskipLevelRewardVideo();
  EXPECT_FALSE(h.SkipLevelbtn.ActiveSelf());
  EXPECT_TRUE(h.FailedBg.ActiveSelf());
  EXPECT_EQ(CountOf(s.Sounds(), "VX_buttonClick"), 2);
}

TEST(RewardOffers, DoubleCoinsAddsFiveHundredShowsTheTotalAndLeavesThePlayerOnThePanel) {
  LevelScene s(1, 3);
  s.prefs.SetInt(prefs::kCoins, 1200);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  s.engine().SetTimeScale(0);
  h.CoinsDouble();
  EXPECT_EQ(s.prefs.GetInt(prefs::kCoins), 1700);
  EXPECT_EQ(h.Coins->text, "1700");
  EXPECT_FALSE(h.Rewardbtn.ActiveSelf());
  EXPECT_TRUE(h.CompleteBg.ActiveSelf());
  EXPECT_TRUE(h.CongratsPopUp.ActiveSelf());
  s.f.Simulate(2.9);
  EXPECT_TRUE(h.CongratsPopUp.ActiveSelf());
  EXPECT_EQ(s.engine().TimeScale(), 0.0);
  s.f.Simulate(0.2);
  EXPECT_FALSE(h.CongratsPopUp.ActiveSelf());
  EXPECT_EQ(s.engine().TimeScale(), 1.0);
  s.f.Simulate(3.0);
  EXPECT_EQ(s.timeline.sceneLoads.size(), 1u);  // only the level's own load
}

struct SkipCase {
  int mode, level;
  int storedAfter;
  int sceneAfter;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << "mode " << c.mode << " level " << c.level; }

class SkipLevelReward : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipLevelReward, RecordsTheLevelAndLoadsTheNextOneTwoRealSecondsLater) {
  const SkipCase c = GetParam();
  LevelScene s(c.mode, c.level);
  RecordingBus* bus = AddRecordingBus(s);
  PlayerHandler_VX& h = *s.handler;
  ASSERT_TRUE(h.TryEndLevel(Result::Failed));
  s.engine().SetTimeScale(0);

  h.SkiplevelAd();
  h.SkiplevelAd();  // a second reward skips nothing more
  EXPECT_EQ(bus->saves, 1);
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedLevel), c.storedAfter);
  EXPECT_FALSE(PlayerHandler_VX::VX_Timer);
  EXPECT_TRUE(h.SkipLevel);
  EXPECT_EQ(h.Result(), Result::Won);
  EXPECT_TRUE(h.CongratsPopUp.ActiveSelf());
  const double grantedAt = s.engine().GetTime().RealTime();
  s.f.Simulate(3.0);
  ASSERT_EQ(s.timeline.sceneLoads.size(), 2u);
  EXPECT_EQ(s.timeline.sceneLoads.back().first, c.sceneAfter);
  EXPECT_NEAR(s.timeline.sceneLoads.back().second - grantedAt, 2.0, kFrameSlack);
  EXPECT_EQ(s.engine().TimeScale(), 1.0);
  // No interstitial and no loading panel come before the load.
  EXPECT_EQ(s.timeline.Count("LoadingPannel", true), 0);
  if (c.sceneAfter == 2) {
    EXPECT_EQ(PlayerHandler_VX::Instance()->SelectedLevel, c.storedAfter);
    EXPECT_TRUE(PlayerHandler_VX::Instance()->LevelUsable());
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SkipLevelReward,
                         ::testing::Values(SkipCase{1, 3, 4, 2}, SkipCase{2, 25, 26, 2}, SkipCase{3, 9, 10, 2},
                                           // The last level of a mode has no next level: back to the menu.
                                           SkipCase{1, 15, 15, 1}, SkipCase{2, 26, 26, 1},
                                           SkipCase{3, 10, 10, 1}));

TEST(RewardOffers, RewardsForALevelSceneThatHasGoneGrantNothing) {
  LevelScene s(1, 3);
  s.prefs.SetInt(prefs::kCoins, 10);
  s.Load();
  s.engine().LoadSceneNow(1);
  s.f.Step(1);
  PlayerHandler_VX* stale = PlayerHandler_VX::Instance();
  ASSERT_EQ(stale, s.handler);
  stale->CoinsDouble();
  stale->SkiplevelAd();
  stale->OnCutSceneClick();
  s.f.Simulate(3.0);
  EXPECT_EQ(s.prefs.GetInt(prefs::kCoins), 10);
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedLevel), 3);
  EXPECT_EQ(s.engine().ActiveSceneIndex(), 1);
}

TEST(NoAdPopUp, ShowsForThreeRealSecondsThenRestoresTheTimeScale) {
  LevelScene s(1, 3);
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  s.engine().SetTimeScale(0);
  h.OnVX_NoAdPopUp();
  EXPECT_TRUE(h.NoAdPopUp.ActiveSelf());
  s.f.Simulate(2.9);
  EXPECT_TRUE(h.NoAdPopUp.ActiveSelf());
  s.f.Simulate(0.2);
  EXPECT_FALSE(h.NoAdPopUp.ActiveSelf());
  EXPECT_EQ(s.engine().TimeScale(), 1.0);
}

// ---- navigation

TEST(Navigation, NextWithoutAPauseShowsTheInterstitialThenTheLoadingScreen) {
  LevelScene s(1, 3);
  s.EnableAds();
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  s.engine().SetTimeScale(0);  // on the complete panel
  h.OnclickVX_Next();
  h.OnclickVX_Next();  // pressed again behind the advertisement
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedLevel), 4);
  s.f.Simulate(1.1);
  ASSERT_TRUE(s.AdOnScreen());
  EXPECT_FALSE(h.LoadingPannel.ActiveSelf());
  const double closedAt = s.engine().GetTime().RealTime();
  ASSERT_TRUE(s.CloseAd());
  s.f.Simulate(6.0);
  EXPECT_NEAR(s.timeline.RealTimeOf("LoadingPannel", true) - closedAt, 0.0, kFrameSlack);
  ASSERT_EQ(s.timeline.sceneLoads.size(), 2u);
  EXPECT_EQ(s.timeline.sceneLoads.back().first, 2);
  EXPECT_NEAR(s.timeline.sceneLoads.back().second - closedAt, 5.5, kFrameSlack);
  EXPECT_EQ(PlayerHandler_VX::Instance()->SelectedLevel, 4);
  EXPECT_EQ(s.engine().TimeScale(), 1.0);  // the new controller's
}

TEST(Navigation, RestartAfterAPauseInTheSameLevelSkipsTheInterstitial) {
  LevelScene s(1, 3);
  s.EnableAds();
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnClickPause_VX();
  s.f.Simulate(1.1);
  ASSERT_TRUE(s.CloseAd());
  s.f.Step(2);
  ASSERT_TRUE(h.PausePanel_VX.ActiveSelf());
  h.isSkipPress = true;

  h.OnclickVX_Restart();
  const double pressedAt = s.engine().GetTime().RealTime();
  EXPECT_FALSE(h.isSkipPress);
  EXPECT_TRUE(h.LoadingPannel.ActiveSelf());
  s.f.Simulate(6.0);
  EXPECT_FALSE(s.AdOnScreen());
  EXPECT_EQ(s.timeline.Count("AdMayAppearPanel", true), 1);  // the pause's only
  ASSERT_EQ(s.timeline.sceneLoads.size(), 2u);
  EXPECT_NEAR(s.timeline.sceneLoads.back().second - pressedAt, 5.5, kFrameSlack);
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedLevel), 3);
  EXPECT_EQ(PlayerHandler_VX::Instance()->SelectedLevel, 3);
}

TEST(Navigation, HomeLoadsTheMenuAtOnceFromAnyState) {
  struct Case {
    const char* state;
    std::function<void(LevelScene&)> reach;
  };
  const Case cases[] = {
      {"instruction panel", [](LevelScene&) {}},
      {"countdown", [](LevelScene& s) {
         s.handler->OnclickStoryLine();
         s.f.Simulate(9.0);
       }},
      {"intro cutscene", [](LevelScene& s) {
         s.handler->OnclickStoryLine();
         s.f.Simulate(2.0);
       }},
      {"paused", [](LevelScene& s) {
         s.handler->OnClickPause_VX();
         s.f.Simulate(1.0);
       }},
      {"failing", [](LevelScene& s) {
         s.handler->StartSequence(s.handler->Loading());
         s.f.Simulate(2.0);
       }},
      {"loading screen", [](LevelScene& s) {
         s.handler->OnclickVX_Next();
         s.f.Simulate(2.0);
       }},
  };
  for (const Case& c : cases) {
    LevelScene s(1, 3);
    s.Load();
    c.reach(s);
    ASSERT_EQ(s.engine().ActiveSceneIndex(), 2) << c.state;
    s.handler->OnclickVX_Home();
    s.f.Step(1);
    EXPECT_EQ(s.engine().ActiveSceneIndex(), 1) << c.state;
    EXPECT_EQ(s.timeline.sceneLoads.size(), 2u) << c.state;
    s.f.Simulate(7.0);  // nothing left over loads another scene
    EXPECT_EQ(s.timeline.sceneLoads.size(), 2u) << c.state;
  }
}

// ---- scenario scripts

TEST(LevelHandlers, ScriptsReachTheButtonHandlersByName) {
  level::RegisterLevelHandlers();
  LevelScene s(1, 3);
  s.Load();
  const shared::HandlerEntry* pause = shared::FindHandler("PlayerHandler_VX", "OnClickPause_VX");
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->takesInt);
  // A component of another class is refused rather than miscast.
  EXPECT_FALSE(pause->invoke(*SOUND_VX::Instance(), std::nullopt));
  ASSERT_TRUE(pause->invoke(*s.handler, std::nullopt));
  s.f.Step(1);
  EXPECT_TRUE(s.handler->PausePanel_VX.ActiveSelf());
  for (const char* name : {"OnclickStoryLine", "AdCutscene", "OnCutSceneClick", "ClickDriver3", "OnClickResume_VX",
                           "OnclickVX_Next", "OnclickVX_Restart", "OnclickVX_Home", "OnHorn"})
    EXPECT_NE(shared::FindHandler("PlayerHandler_VX", name), nullptr) << name;
}

}  // namespace

// The bus at its goal keeps the player's best time on the level's clock,
// in milliseconds, only when it beats the one kept.
TEST(BestTime, AWonLevelKeepsTheTimeOnItsClockWhenItIsTheBest) {
  struct Case {
    int mode;
    int32_t kept;      // 0: none yet
    int32_t expected;
  };
  // Level 3's clock is 203 s in the fixture, 150 s left: 53 s on the clock.
  for (const Case& c : {Case{2, 0, 53000}, Case{2, 60000, 53000}, Case{2, 40000, 40000}, Case{3, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", kept " << c.kept);
    LevelScene s(c.mode, 3);
    const std::string key = prefs::LevelBestTimeKey("L3", c.mode);
    if (c.kept) s.prefs.SetInt(key, c.kept);
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    h.VX_time = 150.0f;
    h.BusEndedLevel(PlayerHandler_VX::LevelResult::Won);
    EXPECT_EQ(s.prefs.GetInt(key), c.expected);
  }
}

// ---- what the result panels say

namespace {

struct PanelTexts {
  fs::Text* reason = nullptr;
  fs::Text* coins = nullptr;
  fs::Text* times = nullptr;
  fs::Text* beat = nullptr;
};

PanelTexts AddPanelTexts(fs::Engine& e, PlayerHandler_VX& h) {
  PanelTexts t;
  h.FailReasonText = t.reason = e.CreateObject("FailReason", h.failedP).AddComponent<fs::Text>();
  h.CoinsEarnedText = t.coins = e.CreateObject("CoinsEarned", h.CompleteP).AddComponent<fs::Text>();
  h.ResultTimesText = t.times = e.CreateObject("ResultTimes", h.CompleteP).AddComponent<fs::Text>();
  h.TimeToBeatText = t.beat = e.CreateObject("TimeToBeat", h.CompleteP).AddComponent<fs::Text>();
  return t;
}

}  // namespace

// A win by the bus on parking level 3 (a 203 s clock in the fixture) with
// 150 s left: 53 s on the clock, against a par of 60 s, the best kept and
// the ghost's time as they stood when the level started.
TEST(CompletePanel, ShowsTheCoinsEarnedTheTimeItsParTheBestAndTheTimeToBeat) {
  struct Case {
    const char* name;
    int32_t best;   // kept before this win, ms (0: none)
    int32_t ghost;  // ms (0: none)
    bool ghostOff;
    const char* times;
    const char* beat;  // "" hidden
  } cases[] = {
      {"first win", 0, 0, false, "Time 53.0 s   Par 1:00.0   First best!", ""},
      {"a new best, the ghost beaten", 61500, 61500, false, "Time 53.0 s   Par 1:00.0   New best! (was 1:01.5)",
       "Time to beat 1:01.5: beaten!"},
      {"slower than the best", 50000, 50000, false, "Time 53.0 s   Par 1:00.0   Best 50.0 s", "Time to beat 50.0 s"},
      {"ghost turned off", 50000, 50000, true, "Time 53.0 s   Par 1:00.0   Best 50.0 s", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelScene s(2, 3);
    s.prefs.SetInt(prefs::kCoins, 1000);
    if (c.best) s.prefs.SetInt(prefs::LevelBestTimeKey("L3", 2), c.best);
    if (c.ghost) s.prefs.SetInt(prefs::LevelGhostTimeKey("L3", 2), c.ghost);
    if (c.ghostOff) s.prefs.SetInt(prefs::kGhostOff, 1);
    PanelTexts t;
    s.extra = [&t](fs::Engine& e, LevelScene& scene) {
      t = AddPanelTexts(e, *scene.handler);
      scene.handler->ParSeconds = 60.0f;
    };
    s.Load();
    PlayerHandler_VX& h = *s.handler;
    // The recorder keeps the new ghost when the win ends; the panel still
    // names the one this run raced.
    if (c.ghost) s.prefs.SetInt(prefs::LevelGhostTimeKey("L3", 2), 53000);
    h.VX_time = 150.0f;
    ASSERT_TRUE(h.TryEndLevel(Result::Won));
    h.BusEndedLevel(Result::Won);
    prefs::AddCoins(s.prefs, 225);
    prefs::AddCoins(s.prefs, 500);
    h.StartSequence(h.LoadingC());
    s.f.Simulate(6.0);
    ASSERT_TRUE(h.CompleteP.ActiveSelf());
    EXPECT_EQ(t.coins->text, "+725 coins");
    EXPECT_EQ(t.times->text, c.times);
    EXPECT_EQ(t.beat->text, c.beat);
    EXPECT_EQ(t.beat->Object().ActiveSelf(), std::string(c.beat) != "");

    // Taking the offer adds its 500 to what the panel says was earned.
    h.CoinsDouble();
    EXPECT_EQ(t.coins->text, "+1225 coins");
    EXPECT_EQ(h.Coins->text, "2225");
  }
}

TEST(CompletePanel, TheDriverSceneShowsItsCoinsAndNoTimes) {
  LevelScene s(1, 1);
  PanelTexts t;
  s.extra = [&t](fs::Engine& e, LevelScene& scene) { t = AddPanelTexts(e, *scene.handler); };
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.OnclickStoryLine();
  s.f.Simulate(8.1);  // the intro, then the driver choice
  h.ClickDriver2();
  s.f.Simulate(35.0);  // the driver scene: time scale 0 at its end
  s.f.Simulate(6.0);   // the loading screen, in real time
  ASSERT_TRUE(h.CompleteP.ActiveSelf());
  EXPECT_EQ(t.coins->text, "+800 coins");  // CollectCoins 300, and 500
  EXPECT_FALSE(t.times->Object().ActiveSelf());
  EXPECT_FALSE(t.beat->Object().ActiveSelf());
}

TEST(FailedPanel, TimeUpSaysSoAndAPauseAfterTheFailureDoesNothing) {
  LevelScene s(1, 3);
  PanelTexts t;
  s.extra = [&t](fs::Engine& e, LevelScene& scene) { t = AddPanelTexts(e, *scene.handler); };
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  h.VX_time = 0.5f;
  h.VX_EngineStart = true;
  s.f.Simulate(1.0);
  ASSERT_EQ(h.Result(), Result::Failed);
  const float clockAtFail = h.VX_time;
  EXPECT_LE(clockAtFail, 0.0f);
  EXPECT_EQ(t.reason->text, "Time ran out.");
  EXPECT_EQ(s.engine().TimeScale(), 0.0);
  // The pause button may still be under the player's finger while the
  // loading screen comes: it must not resume a failed level.
  h.OnClickPause_VX();
  s.f.Simulate(6.0);
  EXPECT_FALSE(h.PausePanel_VX.ActiveSelf());
  EXPECT_TRUE(h.failedP.ActiveSelf());
  EXPECT_TRUE(t.reason->Object().ActiveSelf());
  EXPECT_EQ(s.engine().TimeScale(), 0.0);
  EXPECT_EQ(h.VX_time, clockAtFail);
}
