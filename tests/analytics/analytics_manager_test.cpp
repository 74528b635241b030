#include "analytics/analytics_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/analytics_sdk/analytics_sdk.h"
#include "support/analytics_support.h"
#include "support/engine_fixture.h"

namespace {

using fs::analytics::AnalyticsSdk;
using fs::analytics::AnalyticsSettings;
using fs::analytics::DependencyStatus;

struct LogCatcher : fs::EngineObserver {
  std::vector<std::string> lines;
  void OnLog(std::string_view m) override { lines.emplace_back(m); }
};

struct AnalyticsFixture {
  explicit AnalyticsFixture(DependencyStatus result = DependencyStatus::Available, int delayMs = 30)
      : sdk(Settings(result, delayMs)) {
    f.engine().SetService(&sdk);
    f.engine().AddObserver(&log);
  }
  static AnalyticsSettings Settings(DependencyStatus result, int delayMs) {
    AnalyticsSettings s;
    s.dependencyResult = result;
    s.dependencyDelay = std::chrono::milliseconds(delayMs);
    return s;
  }
  std::vector<std::string> Names() const { return fs::testing::EventNames(sdk); }
  void WaitForCheck(AnalyticsManager* m) { fs::testing::WaitForAnalyticsReady(f, m); }
  AnalyticsSdk sdk;
  LogCatcher log;
  fs::testing::EngineFixture f;  // last: ends first, while sdk and log live
};

TEST(Analytics, TwoDigitFormat) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, "00"}, {5, "05"}, {9, "09"}, {10, "10"}, {12, "12"}, {99, "99"}, {100, "100"}};
  for (const Case& c : cases) EXPECT_EQ(FormatTwoDigits(c.n), c.text);
}

TEST(Analytics, EventNamesAndWhichOnesWaitForTheDependencyCheck) {
  AnalyticsFixture x;
  AnalyticsManager* m = AnalyticsManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Object().Name(), "AnalyticsManager");
  x.f.Step();  // Start: the check begins
  // Before the check: level and reward events go out, screens and buttons do not.
  m->ButtonClicked("playbutton");
  m->CurrentScreen("load_playscene");
  m->SetCustomKey("k", "v");
  m->StartLevel(1, 3);
  m->RewardedAdWatchedFor("Coins");
  EXPECT_EQ(x.Names(), (std::vector<std::string>{"startmode01level03", "rewarded_for_Coins"}));
  EXPECT_FALSE(x.sdk.Crash().CustomKey("k").has_value());

  x.WaitForCheck(m);
  ASSERT_TRUE(m->IsReadyToUse());
  EXPECT_TRUE(static_cast<bool>(m->app()));
  EXPECT_TRUE(x.sdk.ReportUncaughtExceptionsAsFatal());
  EXPECT_TRUE(x.sdk.IsAnalyticsCollectionEnabled());
  m->ButtonClicked("playbutton");
  m->CurrentScreen("load_playscene");
  m->CompleteLevel(2, 7);
  m->FailLevel(3, 10);
  m->RewardedAdWatchedFor("unlockbus" + FormatTwoDigits(4));
  m->CustomEvent("anything_goes");
  m->SetCustomKey("k", "v");
  EXPECT_EQ(x.Names(), (std::vector<std::string>{"startmode01level03", "rewarded_for_Coins",
                                                 "button_click_playbutton", "screen_load_playscene",
                                                 "completemode02level07", "failmode03level10",
                                                 "rewarded_for_unlockbus04", "anything_goes"}));
  EXPECT_EQ(x.sdk.Crash().CustomKey("k").value_or(""), "v");
  // The level events and screens also reach the debug log; buttons do not.
  EXPECT_EQ(x.log.lines, (std::vector<std::string>{"startmode01level03", "screen_load_playscene",
                                                   "completemode02level07", "failmode03level10"}));
}

TEST(Analytics, AFailedCheckDropsScreensAndButtonsForTheWholeRun) {
  AnalyticsFixture x(DependencyStatus::UnavailableUpdateRequired, 0);
  AnalyticsManager* m = AnalyticsManager::Instance();
  x.f.Step();
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    x.f.Step();
  }
  EXPECT_FALSE(m->IsReadyToUse());
  m->ButtonClicked("pausebtn");
  m->CurrentScreen("vehicle_sel_back");
  m->FailLevel(1, 1);
  EXPECT_EQ(x.Names(), std::vector<std::string>{"failmode01level01"});
}

TEST(Analytics, ASecondManagerDestroysItselfAtOnce) {
  AnalyticsFixture x;
  AnalyticsManager* first = AnalyticsManager::Instance();
  fs::SceneObject other = x.f.engine().CreateObject("AnalyticsManager");
  other.AddComponent<AnalyticsManager>();
  EXPECT_TRUE(other.IsPendingDestroy());
  x.f.Step();
  EXPECT_FALSE(other.IsAlive());
  EXPECT_EQ(AnalyticsManager::Instance(), first);
}

TEST(Analytics, TheCheckMayCompleteAfterTheManagerIsGone) {
  // The completion runs on another thread and must not touch a freed manager.
  AnalyticsFixture x(DependencyStatus::Available, 50);
  AnalyticsManager* m = AnalyticsManager::Instance();
  x.f.Step();
  m->Object().Destroy();
  x.f.Step();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  x.f.Step();
  SUCCEED() << "no use after free (ASan watches)";
}

}  // namespace
