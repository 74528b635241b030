// The first scene as built from the shipped data: the consent gate with its
// panels and buttons, the ad manager's settings, the persistent managers,
// and the gate's way to the menu from a fresh store, offline and on a later
// start.

#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "audio_ui/sound_vx.h"
#include "menus/privacy_check.h"
#include "menu_scenes_fixture.h"
#include "state/prefs_keys.h"

namespace {

using scenetest::MenuScenes;
using scenetest::ShippedData;

PrivacyCheck* Gate(MenuScenes& s) { return s.engine().FindObjectOfType<PrivacyCheck>(/*includeHidden=*/true); }

TEST(FirstScene, GateAndManagersCarryTheirSettings) {
  MenuScenes s;
  s.engine().LoadSceneNow(scenes::kFirstSceneIndex);
  EXPECT_EQ(s.engine().ActiveSceneName(), "FirstScene");

  PrivacyCheck* gate = Gate(s);
  ASSERT_NE(gate, nullptr);
  ASSERT_TRUE(gate->PrivacyPanel);
  EXPECT_EQ(gate->PrivacyPanel.Name(), "PrivacyPanel");
  ASSERT_TRUE(gate->LoadingPanel);
  EXPECT_EQ(gate->LoadingPanel.Name(), "LoadingPanel");
  EXPECT_FALSE(gate->PrivacyPanel.ActiveSelf());
  EXPECT_FALSE(gate->LoadingPanel.ActiveSelf());
  EXPECT_TRUE(gate->CheckForInternet);

  const scenes::GameSettings& settings = ShippedData().settings;
  AdsManager* ads = AdsManager::Instance();
  EXPECT_EQ(ads->Object().Name(), "AdsManager");
  EXPECT_EQ(ads->InterstitialAdId, settings.interstitialAdId);
  EXPECT_EQ(ads->RewardedAdId, settings.rewardedAdId);
  EXPECT_EQ(ads->RewardedInterstitialAdId, settings.rewardedInterstitialAdId);
  EXPECT_EQ(ads->PrivacyPolicyLink, settings.privacyPolicyLink);
  ASSERT_EQ(ads->bannerAd.size(), settings.bannerSlots.size());
  ASSERT_GE(ads->bannerAd.size(), 3u);
  for (size_t i = 0; i < ads->bannerAd.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ads->bannerAd[i].BannerAdId, settings.bannerSlots[i].unitId);
    EXPECT_EQ(int(ads->bannerAd[i].Banner_Position), int(settings.bannerSlots[i].position));
    EXPECT_EQ(int(ads->bannerAd[i].BannerSize), int(settings.bannerSlots[i].size));
  }
  // Slot 1 (loading screens) is the medium rectangle at the bottom.
  EXPECT_EQ(ads->bannerAd[1].BannerSize, BannerAd::BannerSizes::MediumRectangle_300x250);
  EXPECT_EQ(ads->bannerAd[1].Banner_Position, BannerAd::BannerPositions::TopLeft);
  ASSERT_TRUE(ads->AdMayAppearPanel);
  EXPECT_EQ(ads->AdMayAppearPanel.Name(), "AdMayAppearPanel");
  ASSERT_TRUE(ads->NoInternetPopup);
  EXPECT_EQ(ads->NoInternetPopup.Name(), "NoInternetPopup");

  SOUND_VX* sound = SOUND_VX::Instance();
  EXPECT_EQ(sound->Object().Name(), "SOUND_VX");
  struct ClipCase {
    fs::AudioClipPtr clip;
    const char* field;
    const char* sound;
  };
  for (const ClipCase& c : {ClipCase{sound->VX_buttonClick, "VX_buttonClick", "click"},
                            ClipCase{sound->VX_Horn, "VX_Horn", "horn"},
                            ClipCase{sound->VX_failure, "VX_failure", "failure"},
                            ClipCase{sound->cpsound, "cpsound", "checkpoint"},
                            ClipCase{sound->VX_success, "VX_success", "success"}}) {
    ASSERT_NE(c.clip, nullptr) << c.field;
    EXPECT_EQ(c.clip->name, c.field);
    EXPECT_EQ(c.clip->sound, c.sound);
  }
  ASSERT_TRUE(sound->VX_backgroundLoop);
  ASSERT_TRUE(sound->VX_backgroundLoop1);
  EXPECT_EQ(sound->VX_backgroundLoop->Object().Name(), "VX_backgroundLoop");
  EXPECT_EQ(sound->VX_backgroundLoop1->Object().Name(), "VX_backgroundLoop1");
  EXPECT_EQ(sound->VX_backgroundLoop->clip->sound, "music_menu");
  EXPECT_EQ(sound->VX_backgroundLoop1->clip->sound, "music_level");
  // The menu music plays from the start; the level's waits for a level.
  s.f.Step();
  EXPECT_TRUE(sound->VX_backgroundLoop->IsPlaying());
  EXPECT_FALSE(sound->VX_backgroundLoop1->IsPlaying());
  // Enabling the level source, as a level start does, starts its tune.
  sound->VX_backgroundLoop1->SetEnabled(true);
  EXPECT_TRUE(sound->VX_backgroundLoop1->IsPlaying());
}

TEST(FirstScene, FreshStoreAsksForConsentThenLoadsTheMenuAndLaterStartsSkipIt) {
  MenuScenes s;
  s.engine().LoadSceneNow(scenes::kFirstSceneIndex);
  s.f.Simulate(0.9);
  EXPECT_EQ(s.prefs.GetString(prefs::kIsPrivacyAccepted), "No");
  EXPECT_FALSE(s.IsShown("PrivacyPanel"));
  s.f.Simulate(0.2);
  ASSERT_TRUE(s.IsShown("PrivacyPanel"));
  EXPECT_FALSE(s.ads.IsInitialized());

  // Every button of the consent panel is bound once the panel is up; the
  // policy link is a PrivacyHandler that opens the ad manager's page.
  s.f.Step();
  EXPECT_TRUE(s.UnboundButtons(s.Any("Canvas")).empty());
  ASSERT_TRUE(s.Click("PrivacyPolicyBtn"));
  ASSERT_EQ(s.opener.Opened().size(), 1u);
  EXPECT_EQ(s.opener.Opened()[0], ShippedData().settings.privacyPolicyLink);
  EXPECT_TRUE(s.IsShown("PrivacyPanel"));

  ASSERT_TRUE(s.Click("AcceptBtn"));
  EXPECT_EQ(s.prefs.GetString(prefs::kIsPrivacyAccepted), "Yes");
  EXPECT_FALSE(s.IsShown("PrivacyPanel"));
  EXPECT_TRUE(s.IsShown("LoadingPanel"));
  s.f.Simulate(4.9);
  EXPECT_TRUE(s.ads.IsInitialized());
  EXPECT_EQ(s.engine().ActiveSceneName(), "FirstScene");
  s.f.Simulate(0.2);
  ASSERT_EQ(s.engine().ActiveSceneName(), "MainScene");

  // The managers of the first scene came along, panels included.
  AdsManager* ads = AdsManager::Instance();
  EXPECT_EQ(ads->InterstitialAdId, ShippedData().settings.interstitialAdId);
  EXPECT_TRUE(ads->NoInternetPopup);
  EXPECT_TRUE(SOUND_VX::Instance()->VX_backgroundLoop->IsPlaying());

  // A later start: the first scene again, with consent stored. Its second
  // managers give way to the first ones, and the gate goes straight on.
  s.engine().LoadSceneNow(scenes::kFirstSceneIndex);
  s.f.Step();
  EXPECT_EQ(AdsManager::Instance(), ads);
  EXPECT_EQ(s.engine().FindObjectsOfType<AdsManager>(true).size(), 1u);
  EXPECT_EQ(s.engine().FindObjectsOfType<SOUND_VX>(true).size(), 1u);
  EXPECT_TRUE(ads->NoInternetPopup);
  s.f.Simulate(1.1);
  EXPECT_FALSE(s.IsShown("PrivacyPanel"));
  EXPECT_TRUE(s.IsShown("LoadingPanel"));
  s.f.Simulate(5.1);
  EXPECT_EQ(s.engine().ActiveSceneName(), "MainScene");
}

TEST(FirstScene, OfflineStartWaitsBehindTheNoInternetPopup) {
  MenuScenes s;
  s.SetOnline(false);
  s.engine().LoadSceneNow(scenes::kFirstSceneIndex);
  s.f.Simulate(3.0);
  EXPECT_TRUE(s.IsShown("NoInternetPopup"));
  EXPECT_FALSE(s.IsShown("PrivacyPanel"));
  s.SetOnline(true);
  s.f.Step(2);
  EXPECT_FALSE(s.IsShown("NoInternetPopup"));
  EXPECT_TRUE(s.IsShown("PrivacyPanel"));
}

}  // namespace
