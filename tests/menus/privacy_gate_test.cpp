// The first scene's consent gate with the ad manager it uses, the splash and
// the privacy-policy link, and the whole road from a fresh store to the menu.

#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "menus/privacy_check.h"
#include "menus/privacy_handler.h"
#include "menus/splash_manager.h"

namespace {

using menutest::MenuScene;

// The menu scene of MenuScene as build scene 1, and a gate scene 0 before it
// holding the ad manager with its no-internet pop-up.
struct GateScene : MenuScene {
  PrivacyCheck* gate = nullptr;
  AdsManager* manager = nullptr;

  explicit GateScene(bool checkForInternet = true) : MenuScene(/*privacyAccepted=*/false) {
    f.engine().RegisterScene(0, "PrivacyScene", [this, checkForInternet](fs::Engine& e) {
      fs::SceneObject canvas = e.CreateObject("GateCanvas");
      fs::SceneObject panel = e.CreateObject("PrivacyPanel", canvas);
      fs::SceneObject loading = e.CreateObject("GateLoadingPanel", canvas);
      fs::SceneObject popup = e.CreateObject("NoInternetPopup", canvas);
      for (fs::SceneObject o : {panel, loading, popup}) o.SetActive(false);
      manager = e.CreateObject("AdsManager").AddComponent<AdsManager>();
      manager->NoInternetPopup = popup;
      manager->PrivacyPolicyLink = "https://farestage.example/policy";
      gate = e.CreateObject("PrivacyCheck").AddComponent<PrivacyCheck>();
      // As the first scene does, after its ad manager.
      gate->Object().AddComponent<rewards::RewardDispatch>();
      gate->PrivacyPanel = panel;
      gate->LoadingPanel = loading;
      gate->CheckForInternet = checkForInternet;
    });
  }
  // Loads the gate and runs its first frame (Start).
  void Begin() {
    f.engine().LoadSceneNow(0);
    f.Step();
  }
};

TEST(PrivacyGate, FreshStoreAsksAfterOneSecondAndLoadsTheMenuFiveSecondsAfterAccepting) {
  GateScene s;
  s.Begin();
  EXPECT_EQ(s.prefs.GetString("IsPrivacyAccepted"), "No");
  s.f.Simulate(0.95);
  EXPECT_FALSE(s.Shown("PrivacyPanel"));
  s.f.Simulate(0.1);
  EXPECT_TRUE(s.Shown("PrivacyPanel"));
  // The panel waits for the player.
  s.f.Simulate(10);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 0);
  EXPECT_FALSE(s.ads.IsInitialized());

  s.gate->AcceptPrivacyAndProceed();
  s.gate->AcceptPrivacyAndProceed();  // a second press changes nothing
  EXPECT_EQ(s.prefs.GetString("IsPrivacyAccepted"), "Yes");
  EXPECT_FALSE(s.Shown("PrivacyPanel"));
  EXPECT_TRUE(s.Shown("GateLoadingPanel"));
  s.f.Simulate(4.95);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 0);
  EXPECT_TRUE(s.ads.IsInitialized());  // not waited for, but done by now
  s.f.Simulate(0.1);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 1);
  EXPECT_EQ(s.ads.GetRequestConfiguration().maxAdContentRating, fs::ads::MaxAdContentRating::MA);
}

TEST(PrivacyGate, AnalyticsCollectsNothingUntilThePlayerAccepts) {
  GateScene s;
  s.Begin();
  AnalyticsManager* analytics = AnalyticsManager::Instance();
  s.WaitForAnalytics();
  ASSERT_TRUE(analytics->IsReadyToUse());
  s.f.Simulate(1.1);
  ASSERT_TRUE(s.Shown("PrivacyPanel"));
  analytics->StartLevel(1, 1);
  analytics->ButtonClicked("playbutton");
  EXPECT_TRUE(s.Events().empty());
  EXPECT_FALSE(s.analytics.IsAnalyticsCollectionEnabled());
  EXPECT_FALSE(s.analytics.ReportUncaughtExceptionsAsFatal());

  s.gate->AcceptPrivacyAndProceed();
  EXPECT_TRUE(s.analytics.IsAnalyticsCollectionEnabled());
  EXPECT_TRUE(s.analytics.ReportUncaughtExceptionsAsFatal());
  analytics->ButtonClicked("playbutton");
  EXPECT_EQ(s.Events(), std::vector<std::string>{"button_click_playbutton"});
}

TEST(PrivacyGate, AcceptedConsentGoesStraightToLoadingAfterOneSecond) {
  GateScene s;
  s.prefs.SetString("IsPrivacyAccepted", "Yes");
  s.Begin();
  s.f.Simulate(0.95);
  EXPECT_FALSE(s.Shown("GateLoadingPanel"));
  s.f.Simulate(0.1);
  EXPECT_TRUE(s.Shown("GateLoadingPanel"));
  EXPECT_FALSE(s.Shown("PrivacyPanel"));
  s.f.Simulate(4.9);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 0);
  s.f.Simulate(0.1);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 1);
}

TEST(PrivacyGate, AnyValueButYesShowsTheConsentPanel) {
  for (const char* stored : {"", "No", "yes", "Yes ", "YES", "1"}) {
    GateScene s;
    s.prefs.SetString("IsPrivacyAccepted", stored);
    s.Begin();
    s.f.Simulate(1.1);
    EXPECT_TRUE(s.Shown("PrivacyPanel")) << '"' << stored << '"';
    EXPECT_FALSE(s.Shown("GateLoadingPanel")) << '"' << stored << '"';
    // A present value is never replaced by "No".
    EXPECT_EQ(s.prefs.GetString("IsPrivacyAccepted"), stored);
  }
}

TEST(PrivacyGate, OfflineWithTheCheckTheGateWaitsBehindThePopUp) {
  GateScene s;
  s.prefs.SetString("IsPrivacyAccepted", "Yes");
  s.f.engine().GetApplication().forcedReachability = 0;
  s.Begin();
  s.f.Simulate(1.1);
  EXPECT_TRUE(s.Shown("NoInternetPopup"));
  s.f.Simulate(20);
  EXPECT_FALSE(s.Shown("GateLoadingPanel"));
  s.f.engine().GetApplication().forcedReachability = 1;
  s.f.Step(2);
  EXPECT_FALSE(s.Shown("NoInternetPopup"));
  EXPECT_TRUE(s.Shown("GateLoadingPanel"));
  // Losing the connection again does not stop it.
  s.f.engine().GetApplication().forcedReachability = 0;
  s.f.Simulate(5.1);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 1);
}

TEST(PrivacyGate, WithoutTheCheckNoPopUpEvenOffline) {
  GateScene s(/*checkForInternet=*/false);
  s.f.engine().GetApplication().forcedReachability = 0;
  s.Begin();
  s.f.Simulate(1.1);
  EXPECT_FALSE(s.Shown("NoInternetPopup"));
  EXPECT_TRUE(s.Shown("PrivacyPanel"));
}

TEST(PrivacyGate, FreshStoreAfterTheGateAndTheFirstMenuStartHoldsExactlyTheStartKeys) {
  GateScene s;
  s.Begin();
  s.f.Simulate(1.1);
  s.gate->AcceptPrivacyAndProceed();
  s.f.Simulate(5.1);
  ASSERT_EQ(s.f.engine().ActiveSceneIndex(), 1);
  s.f.Simulate(4.5);  // the menu's opening screen
  EXPECT_TRUE(s.Shown("MainP_VX"));
  EXPECT_EQ(s.Store(), (std::map<std::string, std::string>{{"Bus1IsLocked", "1"},
                                                           {"Control", "0"},
                                                           {"IsAdRemoved", "No"},
                                                           {"IsPrivacyAccepted", "Yes"},
                                                           {"QualitySetting", "0"},
                                                           {"SelectedVehicle", "0"},
                                                           {"SoundOnOrOff", "0"}}));
  EXPECT_EQ(s.prefs.GetInt("Coins"), 0);
  // The ad manager of the gate scene lived on and got the reward dispatch.
  EXPECT_EQ(AdsManager::Instance(), s.manager);
  EXPECT_TRUE(static_cast<bool>(s.manager->rewardResultHook));
}

TEST(PrivacyGate, PolicyButtonsOpenTheAdManagersAddress) {
  GateScene s;
  s.Begin();
  fs::SceneObject link = s.f.engine().CreateObject("PolicyLink");
  fs::Button* button = link.AddComponent<fs::Button>();
  link.AddComponent<PrivacyHandler>();
  s.f.Step();
  ASSERT_EQ(button->ListenerCount(), 1u);
  EXPECT_TRUE(button->Click());
  s.gate->ShowPrivacyPolicy();
  EXPECT_EQ(s.opener.Opened(), (std::vector<std::string>{"https://farestage.example/policy",
                                                         "https://farestage.example/policy"}));
  // An object without a button gets nothing and does not fail.
  s.f.engine().CreateObject("Bare").AddComponent<PrivacyHandler>();
  s.f.Step();
}

TEST(Splash, LoadsTheMenuAfterFiveSecondsOfGameTime) {
  MenuScene s;
  s.f.engine().RegisterScene(3, "Splash", [](fs::Engine& e) { e.CreateObject("Splash").AddComponent<SplashManager>(); });
  s.f.engine().LoadSceneNow(3);
  s.f.Step();
  s.f.engine().SetTimeScale(0);
  s.f.Simulate(10);  // frozen: game time stands still
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 3);
  s.f.engine().SetTimeScale(1);
  s.f.Simulate(4.9);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 3);
  s.f.Simulate(0.2);
  EXPECT_EQ(s.f.engine().ActiveSceneName(), "MainScene");
}

}  // namespace
