#include "analytics/analytics_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/prefs/memory_prefs_store.h"
#include "state/prefs_keys.h"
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

using fs::analytics::CompletionDelivery;
constexpr CompletionDelivery kDeliveries[] = {CompletionDelivery::OwnThread, CompletionDelivery::OnUpdate};

const char* DeliveryName(CompletionDelivery d) {
  return d == CompletionDelivery::OwnThread ? "own thread" : "on update";
}

// A player who accepted the privacy terms on an earlier run, unless the
// test says otherwise (an empty consent: no answer stored).
struct AnalyticsFixture {
  explicit AnalyticsFixture(DependencyStatus result = DependencyStatus::Available, int delayMs = 30,
                            CompletionDelivery delivery = CompletionDelivery::OwnThread,
                            std::string_view consent = prefs::kYes)
      : sdk(Settings(result, delayMs, delivery)) {
    if (!consent.empty()) prefs.SetString(prefs::kIsPrivacyAccepted, consent);
    f.engine().SetPrefs(&prefs);
    f.engine().SetService(&sdk);
    f.engine().AddObserver(&log);
    f.engine().AddPoller([this] { sdk.Update(f.engine().GetTime().RealTime()); });
  }
  static AnalyticsSettings Settings(DependencyStatus result, int delayMs, CompletionDelivery delivery) {
    AnalyticsSettings s;
    s.dependencyResult = result;
    s.dependencyDelay = std::chrono::milliseconds(delayMs);
    s.completionDelivery = delivery;
    return s;
  }
  std::vector<std::string> Names() const { return fs::testing::EventNames(sdk); }
  void WaitForCheck(AnalyticsManager* m) { fs::testing::WaitForAnalyticsReady(f, m); }
  fs::MemoryPrefsStore prefs;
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
  // On the frame loop's delivery, so that "before the check" holds however
  // slow the machine is between two calls.
  AnalyticsFixture x(DependencyStatus::Available, 30, CompletionDelivery::OnUpdate);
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

TEST(Analytics, ACheckOnTheSdksOwnThreadReadiesTheManager) {
  AnalyticsFixture x(DependencyStatus::Available, 0, CompletionDelivery::OwnThread);
  AnalyticsManager* m = AnalyticsManager::Instance();
  x.f.Step();
  x.WaitForCheck(m);
  ASSERT_TRUE(m->IsReadyToUse());
  EXPECT_TRUE(static_cast<bool>(m->app()));
  m->ButtonClicked("playbutton");
  EXPECT_EQ(x.Names(), std::vector<std::string>{"button_click_playbutton"});
}

TEST(Analytics, ACheckDeliveredOnUpdateIsDoneOnTheFrameTheClockSays) {
  // 50 ms after the Start frame is the third 1/60 s frame, however long the
  // machine takes between frames: this is what makes headless runs repeat.
  AnalyticsFixture x(DependencyStatus::Available, 50, CompletionDelivery::OnUpdate);
  AnalyticsManager* m = AnalyticsManager::Instance();
  x.f.Step();  // Start: the check begins
  for (int frame = 1; frame <= 2; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    x.f.Step();
    m->ButtonClicked("early");
    EXPECT_FALSE(m->IsReadyToUse()) << "frame " << frame;
  }
  x.f.Step();
  EXPECT_TRUE(m->IsReadyToUse());
  m->ButtonClicked("playbutton");
  EXPECT_EQ(x.Names(), std::vector<std::string>{"button_click_playbutton"});
}

// Every kind of event the game sends, and a crash-report key.
void SendOneOfEach(AnalyticsManager* m) {
  m->StartLevel(1, 1);
  m->CompleteLevel(1, 1);
  m->FailLevel(1, 1);
  m->RewardedAdWatchedFor("Coins");
  m->CurrentScreen("load_playscene");
  m->ButtonClicked("playbutton");
  m->CustomEvent("custom");
  m->SetCustomKey("k", "v");
}

TEST(Analytics, NothingIsRecordedBeforeConsentOrAfterItIsWithdrawn) {
  AnalyticsFixture x(DependencyStatus::Available, 0, CompletionDelivery::OnUpdate, /*consent=*/"");
  AnalyticsManager* m = AnalyticsManager::Instance();
  SendOneOfEach(m);  // in the frame the manager was made, before its first
  x.f.Step();
  x.WaitForCheck(m);
  ASSERT_TRUE(m->IsReadyToUse());
  SendOneOfEach(m);
  EXPECT_TRUE(x.Names().empty());
  EXPECT_FALSE(x.sdk.IsAnalyticsCollectionEnabled());
  EXPECT_FALSE(x.sdk.ReportUncaughtExceptionsAsFatal());
  EXPECT_TRUE(x.sdk.Crash().CustomKeys().empty());

  m->SetPrivacyConsent(true);
  EXPECT_TRUE(x.sdk.IsAnalyticsCollectionEnabled());
  EXPECT_TRUE(x.sdk.ReportUncaughtExceptionsAsFatal());
  m->ButtonClicked("playbutton");
  EXPECT_EQ(x.Names(), std::vector<std::string>{"button_click_playbutton"});

  m->SetPrivacyConsent(false);
  EXPECT_FALSE(x.sdk.IsAnalyticsCollectionEnabled());
  EXPECT_FALSE(x.sdk.ReportUncaughtExceptionsAsFatal());
  SendOneOfEach(m);
  EXPECT_EQ(x.Names(), std::vector<std::string>{"button_click_playbutton"});
  EXPECT_TRUE(x.sdk.Crash().CustomKeys().empty());
}

TEST(Analytics, OnlyAStoredYesCountsAsConsent) {
  for (std::string_view stored : {"Yes", "No", "yes", "Yes ", ""}) {
    SCOPED_TRACE(std::string(stored));
    AnalyticsFixture x(DependencyStatus::Available, 0, CompletionDelivery::OnUpdate, stored);
    AnalyticsManager* m = AnalyticsManager::Instance();
    EXPECT_EQ(m->HasPrivacyConsent(), stored == "Yes");
    m->StartLevel(2, 7);
    EXPECT_EQ(x.Names().size(), stored == "Yes" ? 1u : 0u);
  }
}

TEST(Analytics, ConsentStartsCollectionAtOnceAndCrashReportingWithASuccessfulCheck) {
  for (DependencyStatus result : {DependencyStatus::Available, DependencyStatus::UnavailableOther}) {
    SCOPED_TRACE(std::string(fs::analytics::DependencyStatusName(result)));
    AnalyticsFixture x(result, 50, CompletionDelivery::OnUpdate, /*consent=*/"No");
    AnalyticsManager* m = AnalyticsManager::Instance();
    x.f.Step();  // Start: the check begins, done three frames on
    m->SetPrivacyConsent(true);
    m->StartLevel(1, 2);
    EXPECT_TRUE(x.sdk.IsAnalyticsCollectionEnabled());
    EXPECT_FALSE(x.sdk.ReportUncaughtExceptionsAsFatal());
    EXPECT_EQ(x.Names(), std::vector<std::string>{"startmode01level02"});
    x.f.Step(4);
    EXPECT_EQ(x.sdk.ReportUncaughtExceptionsAsFatal(), result == DependencyStatus::Available);
    EXPECT_TRUE(x.sdk.IsAnalyticsCollectionEnabled());
  }
}

TEST(Analytics, AFailedCheckDropsScreensAndButtonsForTheWholeRun) {
  for (CompletionDelivery delivery : kDeliveries) {
    SCOPED_TRACE(DeliveryName(delivery));
    AnalyticsFixture x(DependencyStatus::UnavailableUpdateRequired, 0, delivery);
    AnalyticsManager* m = AnalyticsManager::Instance();
    x.f.Step();
    // The check has completed (with its failure) once the SDK knows its status.
    for (int i = 0; i < 5000 && !x.sdk.LastCheckStatus(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      x.f.Step();
    }
    ASSERT_EQ(x.sdk.LastCheckStatus(), DependencyStatus::UnavailableUpdateRequired);
    x.f.Step(40);
    EXPECT_FALSE(m->IsReadyToUse());
    EXPECT_FALSE(x.sdk.ReportUncaughtExceptionsAsFatal());
    m->ButtonClicked("pausebtn");
    m->CurrentScreen("vehicle_sel_back");
    m->FailLevel(1, 1);
    EXPECT_EQ(x.Names(), std::vector<std::string>{"failmode01level01"});
  }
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
  // The completion may run after its manager was destroyed: it must still
  // finish the SDK's side of the check, touch no freed manager (ASan watches)
  // and leave the next manager to make its own check.
  for (CompletionDelivery delivery : kDeliveries) {
    SCOPED_TRACE(DeliveryName(delivery));
    AnalyticsFixture x(DependencyStatus::Available, 50, delivery);
    AnalyticsManager* m = AnalyticsManager::Instance();
    x.f.Step();
    m->Object().Destroy();
    x.f.Step();
    for (int i = 0; i < 5000 && !x.sdk.ReportUncaughtExceptionsAsFatal(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      x.f.Step();
    }
    EXPECT_TRUE(x.sdk.ReportUncaughtExceptionsAsFatal());
    EXPECT_TRUE(x.sdk.IsAnalyticsCollectionEnabled());
    EXPECT_TRUE(x.sdk.DefaultApp().valid);
    // The old check readied no one: a new manager waits for its own.
    AnalyticsManager* next = AnalyticsManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsReadyToUse());
    x.WaitForCheck(next);
    EXPECT_TRUE(next->IsReadyToUse());
  }
}

}  // namespace
