/*
 * Drives the main menu controller through whole menu visits: a test prepares the saves and engine
 * services, opens the scene, calls the button handlers as presses and reads back panels, banners,
 * saves and events. Settings that the start applies must be stored before Open(), while the stored
 * mode is set after it, since a later press uses it. Waits are checked by simulating to just
 * before and just after their end. Some of them run in real time and go on at time scale 0, others
 * stand still with the game.
 */
#include "menus/main_script_vxus.h"

#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "menus/menu_handlers.h"
#include "state/handler_registry.h"
#include "platform/vehicle/vehicle_controls.h"
#include "state/prefs_keys.h"

namespace {

using menutest::MenuScene;

// The sound and graphics markers are images, so the flag is read from the object that holds them;
// the control markers are objects already and are read directly.
bool Shown(const fs::Ref<fs::Image>& marker) { return marker.Get()->Object().ActiveSelf(); }

TEST(MainMenu, FreshStoreStartsWithButtonsSoundOnLowQualityAndNoCoins) {
  MenuScene s;
  fs::VehicleControls controls;
  // Starts on Tilt so that the Buttons scheme found below can only come from the menu start
  // applying the default.
  controls.SetScheme(fs::ControlScheme::Tilt);
  s.f.engine().SetService(&controls);
  s.Open();

  EXPECT_EQ(controls.Scheme(), fs::ControlScheme::Buttons);
  // The button of the control in use cannot be pressed again; the other two can.
  EXPECT_FALSE(s.menu->Arrow_VX->interactable);
  EXPECT_TRUE(s.menu->Tilt_VX->interactable);
  EXPECT_TRUE(s.menu->Steering_VX->interactable);
  EXPECT_TRUE(s.menu->ControlHighlights[0].ActiveSelf());
  EXPECT_FALSE(s.menu->ControlHighlights[1].ActiveSelf());
  EXPECT_FALSE(s.menu->ControlHighlights[2].ActiveSelf());
  EXPECT_EQ(s.f.engine().Audio().ListenerVolume(), 1.0f);
  EXPECT_TRUE(s.menu->hornSound);
  EXPECT_TRUE(Shown(s.menu->Highlights_VXSound[0]));
  EXPECT_FALSE(Shown(s.menu->Highlights_VXSound[1]));
  // The quality level is the option's position plus one: option 0 gives level 1, option 2 gives
  // level 3.
  EXPECT_EQ(s.f.engine().GetScreen().QualityLevel(), 1);
  EXPECT_EQ(s.menu->Coins->text, "0");
  EXPECT_EQ(s.f.engine().TimeScale(), 1.0);
  // The menu's own keys, and nothing for coins or modes.
  auto store = s.Store();
  EXPECT_EQ(store["Control"], "0");
  EXPECT_EQ(store["SoundOnOrOff"], "0");
  EXPECT_EQ(store["QualitySetting"], "0");
  EXPECT_EQ(store["Bus1IsLocked"], "1");
  EXPECT_EQ(store["SelectedVehicle"], "0");
  // The label reads "0" for a missing key, but reading it must not create the key.
  EXPECT_FALSE(s.prefs.HasKey("Coins"));
  EXPECT_FALSE(s.prefs.HasKey("CurrentModeQZ"));
}

TEST(MainMenu, StoredSettingsAreAppliedAtStart) {
  MenuScene s;
  fs::VehicleControls controls;
  s.f.engine().SetService(&controls);
  // Control 2 is the steering wheel, so its button is the one locked and its marker the one shown.
  s.prefs.SetInt("Control", 2);
  s.prefs.SetInt("SoundOnOrOff", 1);
  s.prefs.SetInt("QualitySetting", 2);
  s.prefs.SetInt("Coins", 730);
  s.Open();

  EXPECT_EQ(controls.Scheme(), fs::ControlScheme::SteeringWheel);
  EXPECT_TRUE(s.menu->Arrow_VX->interactable);
  EXPECT_FALSE(s.menu->Steering_VX->interactable);
  EXPECT_TRUE(s.menu->ControlHighlights[2].ActiveSelf());
  EXPECT_FALSE(s.menu->ControlHighlights[0].ActiveSelf());
  // Sound off: silent listener, and the level scene will show no horn.
  EXPECT_EQ(s.f.engine().Audio().ListenerVolume(), 0.0f);
  EXPECT_FALSE(s.menu->hornSound);
  EXPECT_FALSE(Shown(s.menu->Highlights_VXSound[0]));
  EXPECT_TRUE(Shown(s.menu->Highlights_VXSound[1]));
  EXPECT_EQ(s.f.engine().GetScreen().QualityLevel(), 3);
  EXPECT_EQ(s.menu->Coins->text, "730");
}

TEST(MainMenu, OutOfRangeStoredSettingsApplyNothingAndAreNotRewritten) {
  MenuScene s;
  fs::VehicleControls controls;
  // The scheme, quality and volume start at values the defaults would not give, so a start that
  // fell back to the defaults would show.
  controls.SetScheme(fs::ControlScheme::Tilt);
  s.f.engine().SetService(&controls);
  s.f.engine().GetScreen().SetQualityLevel(2);
  s.f.engine().Audio().SetListenerVolume(0.5f);
  // Options run from 0 to 2 for control and graphics and from 0 to 1 for sound: 3 is just past the
  // end, -1 just before the start and 7 well outside.
  s.prefs.SetInt("Control", 3);
  s.prefs.SetInt("SoundOnOrOff", -1);
  s.prefs.SetInt("QualitySetting", 7);
  std::vector<std::string> writes;
  // Attached after the values above are stored, so it records only writes made from here on.
  // Reading the keys back could not tell a rewrite of the same value from none.
  s.prefs.SetWriteListener([&](std::string_view key, std::string_view) { writes.emplace_back(key); });
  s.Open();

  for (const char* key : {"Control", "SoundOnOrOff", "QualitySetting"})
    EXPECT_EQ(std::count(writes.begin(), writes.end(), key), 0) << key;
  EXPECT_EQ(s.prefs.GetInt("Control"), 3);
  EXPECT_EQ(s.prefs.GetInt("SoundOnOrOff"), -1);
  EXPECT_EQ(s.prefs.GetInt("QualitySetting"), 7);
  EXPECT_EQ(controls.Scheme(), fs::ControlScheme::Tilt);
  EXPECT_EQ(s.f.engine().GetScreen().QualityLevel(), 2);
  // The creation step set the listener to 1; the sound setting left it there.
  EXPECT_EQ(s.f.engine().Audio().ListenerVolume(), 1.0f);
  EXPECT_FALSE(s.menu->hornSound);
  // The scene's own marker and button states stay.
  EXPECT_TRUE(s.menu->Arrow_VX->interactable);
  // No option was applied, so no marker was hidden: all stay shown together, which a valid setting
  // would not leave.
  for (auto& marker : s.menu->ControlHighlights) EXPECT_TRUE(marker.ActiveSelf());
  for (auto& marker : s.menu->Highlights_VxGraphics) EXPECT_TRUE(Shown(marker));
  for (auto& marker : s.menu->Highlights_VXSound) EXPECT_TRUE(Shown(marker));
}

TEST(MainMenu, GraphicsMarkerOfTheChosenOptionIsTheHiddenOne) {
  MenuScene s;
  s.Open();
  struct Case {
    int index;
    int quality;
    bool shown[3];
  } cases[] = {{0, 1, {false, true, true}}, {1, 2, {true, false, true}}, {2, 3, {true, true, false}}};
  // The cases run on one menu, so each choice must also bring back the marker that the choice
  // before it hid.
  for (const Case& c : cases) {
    s.menu->SetGraphics_VX(c.index);
    EXPECT_EQ(s.f.engine().GetScreen().QualityLevel(), c.quality) << c.index;
    EXPECT_EQ(s.prefs.GetInt("QualitySetting"), c.index);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(Shown(s.menu->Highlights_VxGraphics[m]), c.shown[m]) << c.index << m;
  }
  // Whereas the chosen control and sound markers are the shown ones.
  s.menu->SetMobileController_VX(1);
  // Control 1 is Tilt: its marker is shown and its button locked, the reverse of the graphics
  // markers.
  EXPECT_TRUE(s.menu->ControlHighlights[1].ActiveSelf());
  EXPECT_FALSE(s.menu->ControlHighlights[0].ActiveSelf());
  EXPECT_FALSE(s.menu->Tilt_VX->interactable);
}

TEST(MainMenu, OpeningScreenLastsFourRealSecondsEvenWhenFrozen) {
  MenuScene s;
  s.Open();
  EXPECT_TRUE(s.Shown("LoadingPanel"));
  EXPECT_FALSE(s.Shown("MainP_VX"));
  EXPECT_TRUE(s.BannerVisible(0));
  EXPECT_TRUE(s.BannerVisible(1));
  EXPECT_TRUE(s.BannerVisible(2));
  // Freezing the game shows that the opening wait counts real time: the panels change between 3.9
  // s and 4.1 s all the same.
  s.f.engine().SetTimeScale(0);
  s.f.Simulate(3.9);
  EXPECT_FALSE(s.Shown("MainP_VX"));
  s.f.Simulate(0.2);
  EXPECT_TRUE(s.Shown("MainP_VX"));
  EXPECT_FALSE(s.Shown("LoadingPanel"));
  // Banner 1 goes with the loading panel; banner 0 stays for the main panel.
  EXPECT_FALSE(s.BannerVisible(1));
  EXPECT_TRUE(s.BannerVisible(0));
}

TEST(MainMenu, CrossPromotionIsShownOnlyAtTheFirstPlayPressAtWhichOneIsLoaded) {
  MenuScene s;
  s.Open();
  s.f.Simulate(4.1);
  // One round trip: play, the loading panel, the mode panel within 1.6 s, then back to the main
  // panel, ready for the next press.
  auto pressPlayAndReturn = [&] {
    s.menu->ClickPlay();
    EXPECT_TRUE(s.Shown("LoadingPanel"));
    s.f.Simulate(1.6);
    EXPECT_TRUE(s.Shown("ModeSelP_VX"));
    EXPECT_FALSE(s.Shown("LoadingPanel"));
    s.menu->ClickBackM();
    EXPECT_TRUE(s.Shown("MainP_VX"));
  };
  pressPlayAndReturn();  // none loaded: skipped, no wait of its own
  EXPECT_EQ(s.crossPromoShown, 0);
  // A press with nothing loaded must leave the flag set, or the one showing would be used up
  // without a promotion.
  EXPECT_TRUE(s.menu->isShowPopUpAd);
  s.crossPromoLoaded = true;
  pressPlayAndReturn();
  EXPECT_EQ(s.crossPromoShown, 1);
  // A promotion is still loaded here, so the count staying at 1 comes from the earlier showing,
  // not from a lack of one.
  pressPlayAndReturn();
  EXPECT_EQ(s.crossPromoShown, 1);
}

TEST(MainMenu, ModePanelWaitStandsStillWhileTheGameIsFrozen) {
  MenuScene s;
  s.Open();
  s.menu->ClickPlay();
  s.f.engine().SetTimeScale(0);
  // Unlike the opening screen, this wait counts game time. The 3 s at scale 0 add nothing, though
  // 1.6 s at scale 1 are enough.
  s.f.Simulate(3);
  EXPECT_FALSE(s.Shown("ModeSelP_VX"));
  s.f.engine().SetTimeScale(1);
  s.f.Simulate(1.6);
  EXPECT_TRUE(s.Shown("ModeSelP_VX"));
}

TEST(MainMenu, PanelNavigationAndTheBannerOfTheQuitPanel) {
  MenuScene s;
  s.Open();
  s.f.Simulate(4.1);
  s.menu->OnExitBtn();
  EXPECT_TRUE(s.Shown("QUITP_VX"));
  EXPECT_FALSE(s.Shown("MainP_VX"));
  EXPECT_TRUE(s.BannerVisible(1));
  // Answer 0 is no and returns to the main panel; answer 1, further down, is yes and asks to quit.
  s.menu->OnQuitYesOrNoClick_VX(0);
  EXPECT_FALSE(s.Shown("QUITP_VX"));
  EXPECT_TRUE(s.Shown("MainP_VX"));
  EXPECT_FALSE(s.BannerVisible(1));
  s.menu->onCLICKSSetting();
  EXPECT_TRUE(s.Shown("SettingP"));
  EXPECT_FALSE(s.Shown("MainP_VX"));
  s.menu->onCLICKSBack();
  EXPECT_FALSE(s.Shown("SettingP"));
  EXPECT_TRUE(s.Shown("MainP_VX"));

  // Any other answer of the quit panel does nothing, not even the click.
  const size_t clicks = s.audio->History().size();
  // The click count was taken just before, so the total of one more after the yes answer shows
  // that 2 played no sound.
  s.menu->OnQuitYesOrNoClick_VX(2);
  EXPECT_EQ(s.audio->History().size(), clicks);
  EXPECT_FALSE(s.f.engine().GetApplication().QuitRequested());
  s.menu->OnQuitYesOrNoClick_VX(1);
  EXPECT_TRUE(s.f.engine().GetApplication().QuitRequested());
  EXPECT_EQ(s.audio->History().size(), clicks + 1);
}

TEST(MainMenu, BackFromTheGarageShowsThePanelOfTheStoredMode) {
  struct Case {
    int mode;
    const char* panel;
  } cases[] = {{1, "LEVELsP_VX"}, {2, "ParkingP"}, {3, "IMpossibleP"}, {0, nullptr}, {4, nullptr}};
  for (const Case& c : cases) {
    MenuScene s;
    s.Open();
    // Stored after Open(), so the panel follows the mode saved at the time of the back press, not
    // the one at the menu's start.
    s.prefs.SetInt("CurrentModeQZ", c.mode);
    s.Obj("VehicleSelP_VX").SetActive(true);
    s.menu->ClickBackV();
    EXPECT_FALSE(s.Shown("VehicleSelP_VX"));
    EXPECT_TRUE(s.Shown("LoadingPanel"));
    s.f.Simulate(0.15);
    // Modes 0 and 4 lie outside 1 to 3 and have no panel; for them all three must stay hidden.
    for (const char* p : {"LEVELsP_VX", "ParkingP", "IMpossibleP"})
      EXPECT_EQ(s.Shown(p), c.panel && std::string_view(p) == c.panel) << c.mode << p;
  }
}

TEST(MainMenu, SelectLoadsThePlaySceneAfterTheAdAndTheLoadingScreen) {
  MenuScene s;
  s.prefs.SetString("IsAdRemoved", "Yes");  // move-on comes at once
  s.Open();
  s.WaitForAnalytics();
  s.menu->OnSelect();
  EXPECT_FALSE(s.Shown("VehicleSelP_VX"));
  // After 5.3 s the menu, scene 1, must still be active; 0.3 s later the play scene is. The change
  // therefore falls between 5.3 s and 5.6 s.
  s.f.Simulate(5.3);
  EXPECT_EQ(s.f.engine().ActiveSceneIndex(), 1);
  s.f.Simulate(0.3);
  EXPECT_EQ(s.f.engine().ActiveSceneName(), "PlayScene");
  auto events = s.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "button_click_vehicleselected"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "screen_load_playscene"), events.end());
  // The menu controller stays readable from the level scene.
  ASSERT_NE(MainScript_VXus::Instance(), nullptr);
  // The horn button in the level depends on this flag, so it must outlive the menu scene.
  EXPECT_TRUE(MainScript_VXus::Instance()->hornSound);
}

// In the encoded identifier, & becomes %26, = becomes %3D, a space %20 and ; becomes %3B, so all
// of it stays within the one id value.
TEST(MainMenu, PagesOpenOnlyAsOneHttpsAddressWithTheIdentifierEncoded) {
  MenuScene s;
  s.Open();
  s.f.engine().GetApplication().identifier = "com.farestage.bus";
  s.menu->OnRateUS();
  s.menu->OnPrivacyPolicy();
  EXPECT_EQ(s.opener.Opened(), (std::vector<std::string>{s.menu->StorePagePrefix + "com.farestage.bus",
                                                         s.menu->PrivacyPolicyLink}));
  // An identifier cannot add query keys, spaces or a second address.
  EXPECT_EQ(MainScript_VXus::StorePageUrl("https://s.example/a?id=", "x&y=1 z;rm"),
            "https://s.example/a?id=x%26y%3D1%20z%3Brm");
  // A policy address of another scheme is refused by the opener.
  s.menu->PrivacyPolicyLink = "javascript:alert(1)";
  s.menu->OnPrivacyPolicy();
  // Still the two pages opened above: the refused address added no third.
  EXPECT_EQ(s.opener.Opened().size(), 2u);
}

TEST(MainMenu, ScriptsReachTheButtonHandlersByName) {
  MenuScene s;
  s.Open();
  // The lookups below find handlers by class and method name, so the registration must come first.
  menus::RegisterMenuHandlers();
  const shared::HandlerEntry* setSound = shared::FindHandler("MainScript_VXus", "SetSound_VX");
  const shared::HandlerEntry* mode = shared::FindHandler("ModeSelection_VX", "OnModeSelectionQZ");
  ASSERT_NE(setSound, nullptr);
  ASSERT_NE(mode, nullptr);
  EXPECT_TRUE(setSound->takesInt);
  // The argument 1 is sound off, which the cleared horn flag confirms.
  EXPECT_TRUE(setSound->invoke(*s.menu, 1));
  EXPECT_FALSE(s.menu->hornSound);
  EXPECT_TRUE(mode->invoke(*s.modes, 3));
  EXPECT_EQ(s.prefs.GetInt("CurrentModeQZ"), 3);
  // The wrong class or a missing argument fails the call instead of running it.
  EXPECT_FALSE(mode->invoke(*s.menu, 2));
  // This handler needs its int: without one the call returns false. The mode read below is still
  // 3, so neither failed call stored anything.
  EXPECT_FALSE(mode->invoke(*s.modes, std::nullopt));
  EXPECT_EQ(s.prefs.GetInt("CurrentModeQZ"), 3);
  EXPECT_NE(shared::FindHandler("PrivacyCheck", "AcceptPrivacyAndProceed"), nullptr);
  // Reward callbacks are the dispatch's alone.
  EXPECT_EQ(shared::FindHandler("MainScript_VXus", "AddCoins"), nullptr);
}

}  // namespace
