// The menu scene as built from the shipped data: every field of the two
// controllers points at a live object named after it, every button is bound,
// and the buttons a player presses lead where they should, through the real
// ad manager on the stand-in SDK (always filling; each ad closes or pays
// after 5 s of real time), from the consent gate to the level scene's load.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "menu_scenes_fixture.h"
#include "menus/main_script_vxus.h"
#include "menus/mode_selection_vx.h"
#include "platform/ui/scene_ui.h"
#include "platform/ui/ui_input_router.h"
#include "platform/ui/ui_scale.h"
#include "scenes/garage_tiles.h"
#include "scenes/watch_replay_button.h"
#include "state/replay_watch.h"
#include "state/prefs_keys.h"
#include "support/recording_replay_watch.h"

namespace {

using scenetest::MenuScenes;
using scenetest::ShippedData;

void ExpectNamed(const fs::SceneObject& object, std::string_view name) {
  ASSERT_TRUE(object) << name << " is not set";
  EXPECT_EQ(object.Name(), name);
}
template <class T>
void ExpectNamed(const fs::Ref<T>& component, std::string_view name) {
  ASSERT_TRUE(component) << name << " is not set";
  EXPECT_EQ(component->Object().Name(), name);
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A menu scene loaded on its own (no first scene before it).
struct BareMenu : MenuScenes {
  MainScript_VXus* menu = nullptr;
  ModeSelection_VX* modes = nullptr;
  BareMenu() {
    engine().LoadSceneNow(scenes::kMainSceneIndex);
    f.Step();
    menu = MainScript_VXus::Instance();
    modes = engine().FindObjectOfType<ModeSelection_VX>(true);
  }
};

// The game from its first scene, with consent already given, up to the
// shown main panel.
struct MenuFromStart : MenuScenes {
  MenuFromStart() {
    prefs.SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
    engine().LoadSceneNow(scenes::kFirstSceneIndex);
    WaitForAnalytics();
    const bool reached = RunUntil([this] { return engine().ActiveSceneName() == "MainScene"; }, 10) &&
                         RunUntil([this] { return IsShown("MainP_VX"); }, 6);
    EXPECT_TRUE(reached) << "the main panel did not show";
  }
  MainScript_VXus* Menu() { return MainScript_VXus::Instance(); }

  // Presses `button` and waits until `panel` is shown.
  bool ClickAndWait(std::string_view button, std::string_view panel, double maxSeconds = 20) {
    if (!Click(button)) {
      ADD_FAILURE() << button << " could not be pressed";
      return false;
    }
    const bool ok = RunUntil([&] { return IsShown(panel); }, maxSeconds);
    EXPECT_TRUE(ok) << panel << " did not show after " << button;
    return ok;
  }
  // Main panel -> mode -> level -> garage.
  bool ReachGarage(std::string_view modeButton, std::string_view levelPanel, std::string_view level) {
    return ClickAndWait("PlayBtn", "ModeSelP_VX") && ClickAndWait(modeButton, levelPanel) &&
           ClickAndWait(level, "VehicleSelP_VX");
  }
};

TEST(MainScene, MenuControllerFieldsPointAtObjectsNamedAfterThem) {
  BareMenu s;
  MainScript_VXus* m = s.menu;
  ASSERT_NE(m, nullptr);
  const std::pair<fs::SceneObject, const char*> objects[] = {
      {m->MainP_VX, "MainP_VX"},
      {m->RewardedP, "RewardedP"},
      {m->NoAdPopUp, "NoAdPopUp"},
      {m->VehicleSelP_VX, "VehicleSelP_VX"},
      {m->QUITP_VX, "QUITP_VX"},
      {m->CongratsPopUp, "CongratsPopUp"},
      {m->ModeSelP_VX, "ModeSelP_VX"},
      {m->BuyButton_VX, "BuyButton_VX"},
      {m->NextButton_VX, "NextButton_VX"},
      {m->Unlockbtn, "Unlockbtn"},
      {m->RewardP_VX, "RewardP_VX"},
      {m->PopUpPanel_VX, "PopUpPanel_VX"},
      {m->LessCoinsNotification_VX, "LessCoinsNotification_VX"},
      {m->NewVehicleUnlockedMsg_VX, "NewVehicleUnlockedMsg_VX"},
      {m->SettingP, "SettingP"},
      {m->LoadingPanel, "LoadingPanel"},
      {m->LEVELsP_VX, "LEVELsP_VX"},
      {m->ParkingP, "ParkingP"},
      {m->IMpossibleP, "IMpossibleP"},
  };
  for (const auto& [object, name] : objects) ExpectNamed(object, name);
  ExpectNamed(m->SpeedFillBar_VX, "SpeedFillBar_VX");
  ExpectNamed(m->TorqueFillBar_VX, "TorqueFillBar_VX");
  ExpectNamed(m->BrakesFillBar_VX, "BrakesFillBar_VX");
  ExpectNamed(m->VehiclePrice_VX, "VehiclePrice_VX");
  ExpectNamed(m->Coins, "Coins");
  ExpectNamed(m->Arrow_VX, "Arrow_VX");
  ExpectNamed(m->Tilt_VX, "Tilt_VX");
  ExpectNamed(m->Steering_VX, "Steering_VX");
  ExpectNamed(m->SoundOn_VX, "SoundOn_VX");
  ExpectNamed(m->SoundOff_VX, "SoundOff_VX");
  ASSERT_EQ(m->ControlHighlights.size(), 3u);
  ASSERT_EQ(m->Highlights_VxGraphics.size(), 3u);
  ASSERT_EQ(m->Highlights_VXSound.size(), 2u);
  ASSERT_EQ(m->VX_QualityButton.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ExpectNamed(m->ControlHighlights[i], "ControlHighlights" + std::to_string(i));
    ExpectNamed(m->Highlights_VxGraphics[i], "Highlights_VxGraphics" + std::to_string(i));
    ExpectNamed(m->VX_QualityButton[i], "VX_QualityButton" + std::to_string(i));
  }
  for (size_t i = 0; i < 2; ++i) ExpectNamed(m->Highlights_VXSound[i], "Highlights_VXSound" + std::to_string(i));
  EXPECT_TRUE(m->cppopUpAd.CanShowAd && m->cppopUpAd.ShowAd);
  EXPECT_EQ(m->PrivacyPolicyLink, ShippedData().settings.privacyPolicyLink);

  // The garage lists the shipped buses in their order, with their data.
  const auto& buses = ShippedData().settings.buses;
  ASSERT_EQ(buses.size(), 6u);
  ASSERT_EQ(m->Vehicles_VX.size(), buses.size());
  ASSERT_EQ(m->SelBTn_VX.size(), buses.size());
  ASSERT_EQ(m->VehiclesPrices_VX.size(), buses.size());
  ASSERT_EQ(m->SpeedFillBarValues_VX.size(), buses.size());
  ASSERT_EQ(m->TorqueFillBarValues_VX.size(), buses.size());
  ASSERT_EQ(m->BrakesFillBarValues_VX.size(), buses.size());
  for (size_t i = 0; i < buses.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectNamed(m->Vehicles_VX[i], "Bus" + std::to_string(i + 1));
    EXPECT_EQ(m->VehiclesPrices_VX[i], buses[i].price);
    EXPECT_FLOAT_EQ(m->SpeedFillBarValues_VX[i], buses[i].speedBar);
    EXPECT_FLOAT_EQ(m->BrakesFillBarValues_VX[i], buses[i].brakesBar);
    ExpectNamed(m->SelBTn_VX[i].Find("Glow"), "Glow");
    ExpectNamed(m->SelBTn_VX[i].Find("LOCKED"), "LOCKED");
    // Only the bus shown is visible on the turntable.
    EXPECT_EQ(m->Vehicles_VX[i].ActiveSelf(), i == 0);
  }
  EXPECT_GE(m->Vehicles_VX[0].GetComponentsInChildren<fs::MeshRenderer>(true).size(), 6u);
}

TEST(MainScene, ModeSelectionSharesThePanelsAndListsEveryLevel) {
  BareMenu s;
  ModeSelection_VX* ms = s.modes;
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->ModeSelectionP_VX, s.menu->ModeSelP_VX);
  EXPECT_EQ(ms->LEVELsP_VX, s.menu->LEVELsP_VX);
  EXPECT_EQ(ms->ParkingP, s.menu->ParkingP);
  EXPECT_EQ(ms->IMpossibleP, s.menu->IMpossibleP);
  EXPECT_EQ(ms->VehicleSelectionPanel, s.menu->VehicleSelP_VX);
  EXPECT_EQ(ms->LoadingP, s.menu->LoadingPanel);
  // The controller must sit on an object that the panels never hide.
  EXPECT_FALSE(ms->Object().Parent());

  struct ModeCase {
    int mode;
    std::vector<fs::SceneObject>* buttons;
    fs::SceneObject panel;
    size_t count;
  };
  for (const ModeCase& c : {ModeCase{1, &ms->AllLEVELsP_VX, ms->LEVELsP_VX, 15},
                            ModeCase{2, &ms->AllParkingLvls, ms->ParkingP, 26},
                            ModeCase{3, &ms->AllImpossibleLvls, ms->IMpossibleP, 10}}) {
    SCOPED_TRACE(c.mode);
    const scenes::LevelSet* set = ShippedData().ForMode(c.mode);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(c.buttons->size(), c.count);
    ASSERT_EQ(set->levels.size(), c.count);
    for (size_t i = 0; i < c.count; ++i) {
      const fs::SceneObject& b = (*c.buttons)[i];
      // Level buttons share their names with the level scene's level objects.
      ExpectNamed(b, "L" + std::to_string(i + 1));
      EXPECT_EQ(b.Name(), set->levels[i].name);
      EXPECT_TRUE(b.Parent().Parent() == c.panel);
      ASSERT_NE(b.GetComponent<fs::Button>(), nullptr);
      for (const char* badge : {"Lock", "Completed", "Glow"}) ExpectNamed(b.Find(badge), badge);
    }
  }
}

TEST(MainScene, EveryButtonIsBound) {
  BareMenu s;
  std::vector<std::string> unbound = s.UnboundButtons(s.Any("Canvas"));
  // A cross-promotion banner binds its button itself once its image arrives.
  std::erase(unbound, "MyAdBtn");
  EXPECT_TRUE(unbound.empty()) << "first unbound: " << (unbound.empty() ? "" : unbound.front());
}

TEST(MainScene, FreshStoreStartsWithDefaultsAndOnlyTheFirstBus) {
  BareMenu s;
  MainScript_VXus* m = s.menu;
  EXPECT_EQ(m->Coins->text, "0");
  EXPECT_FALSE(m->Arrow_VX->interactable);
  EXPECT_TRUE(m->Tilt_VX->interactable);
  EXPECT_TRUE(m->ControlHighlights[0].ActiveSelf());
  EXPECT_FALSE(m->ControlHighlights[1].ActiveSelf());
  EXPECT_TRUE(m->hornSound);
  EXPECT_EQ(s.engine().GetScreen().QualityLevel(), 1);
  EXPECT_TRUE(m->NextButton_VX.ActiveSelf());
  EXPECT_FALSE(m->BuyButton_VX.ActiveSelf());
  EXPECT_EQ(s.prefs.GetInt(prefs::BusUnlockKey("Bus1")), 1);
  EXPECT_TRUE(s.IsShown("LoadingPanel"));
  s.f.Simulate(4.1);
  EXPECT_TRUE(s.IsShown("MainP_VX"));
  EXPECT_FALSE(s.IsShown("LoadingPanel"));
}

TEST(MainScene, MainPanelAndSettingsButtonsReachTheirHandlers) {
  MenuFromStart s;
  MainScript_VXus* m = s.Menu();
  ASSERT_TRUE(s.ClickAndWait("SettingsBtn", "SettingP"));
  EXPECT_FALSE(s.IsShown("MainP_VX"));

  // Each settings button, and what it changes where the level scene reads it.
  ASSERT_TRUE(s.Click("Tilt_VX"));
  EXPECT_EQ(s.prefs.GetInt(prefs::kControl), 1);
  EXPECT_TRUE(m->ControlHighlights[1].ActiveSelf());
  EXPECT_FALSE(m->ControlHighlights[0].ActiveSelf());
  EXPECT_FALSE(s.Click("Tilt_VX")) << "the chosen scheme's button is not pressable";
  ASSERT_TRUE(s.Click("Steering_VX"));
  EXPECT_EQ(s.prefs.GetInt(prefs::kControl), 2);
  ASSERT_TRUE(s.Click("SoundOff_VX"));
  EXPECT_EQ(s.prefs.GetInt(prefs::kSoundOnOrOff), 1);
  EXPECT_FLOAT_EQ(s.audio->ListenerVolume(), 0.0f);
  EXPECT_FALSE(m->hornSound);
  EXPECT_TRUE(m->Highlights_VXSound[1]->Object().ActiveSelf());
  ASSERT_TRUE(s.Click("SoundOn_VX"));
  EXPECT_FLOAT_EQ(s.audio->ListenerVolume(), 1.0f);
  EXPECT_TRUE(m->hornSound);
  ASSERT_TRUE(s.Click("VX_QualityButton2"));
  EXPECT_EQ(s.prefs.GetInt(prefs::kQualitySetting), 2);
  EXPECT_EQ(s.engine().GetScreen().QualityLevel(), 3);
  EXPECT_FALSE(m->Highlights_VxGraphics[2]->Object().ActiveSelf());
  EXPECT_TRUE(m->Highlights_VxGraphics[0]->Object().ActiveSelf());

  ASSERT_TRUE(s.ClickAndWait("SettingBackBtn", "MainP_VX"));
  EXPECT_FALSE(s.IsShown("SettingP"));
  ASSERT_TRUE(s.Click("RateUsBtn"));
  ASSERT_TRUE(s.Click("PrivacyPolicyBtn"));
  ASSERT_EQ(s.opener.Opened().size(), 2u);
  EXPECT_EQ(s.opener.Opened()[0], ShippedData().settings.StorePageUrl());
  EXPECT_EQ(s.opener.Opened()[1], ShippedData().settings.privacyPolicyLink);

  ASSERT_TRUE(s.ClickAndWait("ExitBtn", "QUITP_VX"));
  ASSERT_TRUE(s.ClickAndWait("QuitNoBtn", "MainP_VX"));
  EXPECT_FALSE(s.engine().GetApplication().QuitRequested());
  ASSERT_TRUE(s.ClickAndWait("ExitBtn", "QUITP_VX"));
  ASSERT_TRUE(s.Click("QuitYesBtn"));
  EXPECT_TRUE(s.engine().GetApplication().QuitRequested());

  const auto events = s.Events();
  for (const char* e : {"button_click_SettingPanel", "button_click_settingback", "button_click_rateus",
                        "button_click_privacypolicy", "button_click_Quitgamepannel"})
    EXPECT_TRUE(Contains(events, e)) << e;
}

TEST(MainScene, PlayCityLevelOneGarageGoOnLoadsThePlayScene) {
  MenuFromStart s;
  ASSERT_TRUE(s.ClickAndWait("PlayBtn", "ModeSelP_VX"));

  ASSERT_TRUE(s.Click("CityModeBtn"));
  EXPECT_EQ(s.prefs.GetInt(prefs::kCurrentModeQZ), 1);
  // The interstitial between the mode and its levels is really shown.
  ASSERT_TRUE(s.RunUntil([&] { return s.ads.ShownAd().has_value(); }, 3));
  ASSERT_TRUE(s.RunUntil([&] { return s.IsShown("LEVELsP_VX"); }, 15));
  EXPECT_FALSE(s.ads.ShownAd().has_value());
  // A fresh store opens level 1 alone.
  EXPECT_FALSE(s.Click("L2"));
  EXPECT_TRUE(s.Shown("L2").Find("Lock").ActiveSelf());
  EXPECT_TRUE(s.Shown("L1").Find("Glow").ActiveSelf());

  ASSERT_TRUE(s.ClickAndWait("L1", "VehicleSelP_VX", 8));
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedLevel), 1);
  EXPECT_TRUE(s.IsShown("Bus1"));

  ASSERT_TRUE(s.Click("NextButton_VX"));
  EXPECT_FALSE(s.IsShown("VehicleSelP_VX"));
  ASSERT_TRUE(s.RunUntil([&] { return s.ads.ShownAd().has_value(); }, 3));
  ASSERT_TRUE(s.RunUntil([&] { return s.engine().ActiveSceneName() == "PlayScene"; }, 15));
  EXPECT_TRUE(s.engine().Find("PlaySceneRoot"));
  EXPECT_EQ(s.prefs.GetInt(prefs::kCurrentModeQZ), 1);
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedLevel), 1);
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedVehicle), 0);
  const auto events = s.Events();
  for (const char* e : {"button_click_playbutton", "button_click_modeselection", "button_click_levelselection",
                        "button_click_vehicleselected", "screen_load_playscene"})
    EXPECT_TRUE(Contains(events, e)) << e;
}

TEST(MainScene, BackButtonsReturnOneStep) {
  MenuFromStart s;
  ASSERT_TRUE(s.ClickAndWait("PlayBtn", "ModeSelP_VX"));
  ASSERT_TRUE(s.ClickAndWait("ModeBackBtn", "MainP_VX"));
  ASSERT_TRUE(s.ClickAndWait("PlayBtn", "ModeSelP_VX"));
  ASSERT_TRUE(s.ClickAndWait("ParkingModeBtn", "ParkingP"));
  ASSERT_TRUE(s.ClickAndWait("ParkingBackBtn", "ModeSelP_VX"));
  ASSERT_TRUE(s.ClickAndWait("ImpossibleModeBtn", "IMpossibleP"));
  ASSERT_TRUE(s.ClickAndWait("ImpossibleBackBtn", "ModeSelP_VX"));
  ASSERT_TRUE(s.ClickAndWait("CityModeBtn", "LEVELsP_VX"));
  ASSERT_TRUE(s.ClickAndWait("L1", "VehicleSelP_VX", 8));
  ASSERT_TRUE(s.ClickAndWait("GarageBackBtn", "LEVELsP_VX", 1));
  ASSERT_TRUE(s.ClickAndWait("CityBackBtn", "ModeSelP_VX", 1));
  EXPECT_EQ(s.prefs.GetInt(prefs::kCurrentModeQZ), 1);
}

TEST(MainScene, GarageBuysStepsAndUnlocksByAdvertisement) {
  MenuFromStart s;
  MainScript_VXus* m = s.Menu();
  s.prefs.SetInt(prefs::kCoins, 1500);
  ASSERT_TRUE(s.ReachGarage("CityModeBtn", "LEVELsP_VX", "L1"));

  // Next shows Bus2 (1500, not owned): price, buy and unlock, no go-on.
  ASSERT_TRUE(s.Click("NextBusBtn"));
  EXPECT_TRUE(s.IsShown("Bus2"));
  EXPECT_FALSE(s.IsShown("Bus1"));
  EXPECT_EQ(m->VehiclePrice_VX->text, "1500");
  EXPECT_FALSE(s.IsShown("NextButton_VX"));
  ASSERT_TRUE(s.Click("BuyButton_VX"));
  EXPECT_EQ(s.prefs.GetInt(prefs::kCoins), 0);
  EXPECT_EQ(s.prefs.GetInt(prefs::BusUnlockKey("Bus2")), 1);
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedVehicle), 1);
  EXPECT_EQ(m->Coins->text, "0");
  EXPECT_TRUE(s.IsShown("NewVehicleUnlockedMsg_VX"));
  EXPECT_TRUE(s.IsShown("NextButton_VX"));

  // Previous wraps from the first bus to the last; SelBTn_VX2 picks Bus3.
  ASSERT_TRUE(s.Click("PreviousBusBtn"));
  ASSERT_TRUE(s.Click("PreviousBusBtn"));
  EXPECT_TRUE(s.IsShown("Bus6"));
  ASSERT_TRUE(s.Click("SelBTn_VX2"));
  EXPECT_TRUE(s.IsShown("Bus3"));
  ASSERT_TRUE(s.Click("BuyButton_VX"));
  EXPECT_TRUE(s.IsShown("LessCoinsNotification_VX"));
  EXPECT_EQ(s.prefs.GetInt(prefs::BusUnlockKey("Bus3")), 0);

  // Unlock by a rewarded advertisement: the viewer earns it after 5 s.
  ASSERT_TRUE(s.ClickAndWait("Unlockbtn", "RewardedP"));
  ASSERT_TRUE(s.Click("WatchAdBtn"));
  ASSERT_TRUE(s.RunUntil([&] { return s.prefs.GetInt(prefs::BusUnlockKey("Bus3")) == 1; }, 8));
  EXPECT_EQ(s.prefs.GetInt(prefs::kSelectedVehicle), 2);
  EXPECT_FALSE(s.IsShown("RewardedP"));
  EXPECT_TRUE(s.IsShown("CongratsPopUp"));
  EXPECT_FALSE(m->SelBTn_VX[2].Find("LOCKED").ActiveSelf());
  s.f.Simulate(3.1);
  EXPECT_FALSE(s.IsShown("CongratsPopUp"));

  // The coin offer of the top bar pays 500 after its advertisement.
  ASSERT_TRUE(s.ClickAndWait("RewardBtn", "RewardP_VX"));
  ASSERT_TRUE(s.Click("WatchCoinsAdBtn"));
  ASSERT_TRUE(s.RunUntil([&] { return s.prefs.GetInt(prefs::kCoins) == 500; }, 8));
  EXPECT_EQ(m->Coins->text, "500");
  EXPECT_FALSE(s.IsShown("RewardP_VX"));
  ASSERT_TRUE(s.ClickAndWait("RewardBtn", "RewardP_VX"));
  ASSERT_TRUE(s.Click("SkipCoinsAdBtn"));
  EXPECT_FALSE(s.IsShown("RewardP_VX"));
}

}  // namespace

// Every screen's box, and the row of mode buttons, in the middle of the
// window at its common shapes (the reference, a taller and a wider canvas).
TEST(MainScene, EveryScreensBoxStandsInTheMiddle) {
  BareMenu s;
  const std::vector<std::string> boxes = {"SettingBox",    "PrivacyBox",       "WithdrawConfirmBox",
                                          "WhatWeSendBox", "ControlsBox",      "QUITP_VXBox",
                                          "NoAdPopUpBox",  "CongratsPopUpBox", "RewardedPBox",
                                          "RewardP_VXBox", "AdHolder",         "PopUpPanel_VX"};
  for (const fs::Vec2 canvas : {fs::Vec2{1280, 720}, fs::Vec2{1280, 750}, fs::Vec2{1706.67f, 720}}) {
    for (const std::string& name : boxes) {
      const fs::Rect r = fs::CanvasRectOf(s.Any(name), canvas);
      EXPECT_NEAR(r.x + r.width / 2, canvas.x / 2, 0.5f) << name << " at " << canvas.x << "x" << canvas.y;
    }
    const fs::Rect city = fs::CanvasRectOf(s.Any("CityModeBtn"), canvas);
    const fs::Rect impossible = fs::CanvasRectOf(s.Any("ImpossibleModeBtn"), canvas);
    EXPECT_NEAR((city.x + impossible.x + impossible.width) / 2, canvas.x / 2, 0.5f) << "the mode row";
  }
}

// The garage's tiles: the tile of the bus shown is lit whether the bus is
// owned or not, and a bus not owned carries a padlock and its price; a bus
// bought on an earlier visit shows no lock although it is not the one shown.
TEST(MainScene, GarageTilesLightTheBusShownAndMarkTheLockedOnes) {
  MenuScenes s;
  s.prefs.SetInt(prefs::BusUnlockKey("Bus3"), 1);
  s.prefs.SetInt(prefs::kSelectedVehicle, 2);
  s.engine().LoadSceneNow(scenes::kMainSceneIndex);
  s.f.Step();
  MainScript_VXus* m = MainScript_VXus::Instance();
  ASSERT_NE(m, nullptr);
  m->VehicleSelP_VX.SetActive(true);
  s.f.Step();
  auto tile = [&](int i) { return m->SelBTn_VX[size_t(i)]; };
  auto lit = [&](int i) { return tile(i).GetComponent<fs::Image>()->color == scenes::GarageTiles::kLitTile; };
  auto locked = [&](int i) { return tile(i).Find("LOCKED").ActiveSelf(); };
  EXPECT_TRUE(lit(2));
  EXPECT_FALSE(lit(0));
  EXPECT_FALSE(locked(0)) << "owned from the start";
  EXPECT_FALSE(locked(2)) << "bought before";
  ASSERT_TRUE(locked(1));
  EXPECT_EQ(tile(1).Find("LOCKED/LockPrice").GetComponent<fs::Text>()->text, "1500");
  EXPECT_EQ(tile(5).Find("LOCKED/LockPrice").GetComponent<fs::Text>()->text,
            std::to_string(ShippedData().settings.buses[5].price));

  // A locked bus shown: its tile is the lit one, still with its lock.
  ASSERT_TRUE(s.Click("SelBTn_VX1"));
  s.f.Step();
  EXPECT_TRUE(lit(1));
  EXPECT_FALSE(lit(2));
  EXPECT_TRUE(locked(1));
  EXPECT_TRUE(s.IsShown("BuyButton_VX"));
  ASSERT_TRUE(s.Click("NextBusBtn"));
  s.f.Step();
  EXPECT_TRUE(lit(2));
  EXPECT_FALSE(lit(1));
}

namespace {

// Watching a level's best win from the level panel: a play mark on each won
// level (none on the others), pressed by the pointer without choosing the
// level, and a line under the grid that says what became of it.
struct BestWins final : fs::test::RecordingReplayWatch {
  std::vector<int> won;  // parking levels with a best win
  bool HasReplay(int mode, int level, fs::ReplayKind kind) const override {
    return mode == 2 && kind == fs::ReplayKind::BestWin && std::ranges::count(won, level) > 0;
  }
};

TEST(MainScene, ALevelPanelWatchesTheBestWinOfEachWonLevel) {
  MenuFromStart s;
  BestWins watch;
  watch.won = {1, 3};
  s.engine().SetService<fs::ReplayWatch>(&watch);
  for (const char* level : {"L2", "L3"}) s.prefs.SetInt(prefs::LevelUnlockKey(level, prefs::kModeParking), prefs::kFlagSet);
  ASSERT_TRUE(s.ClickAndWait("PlayBtn", "ModeSelP_VX"));
  ASSERT_TRUE(s.ClickAndWait("ParkingModeBtn", "ParkingP"));
  const fs::SceneObject panel = s.Shown("ParkingP");
  auto mark = [&](int level) { return panel.FindDeep("L" + std::to_string(level) + "WatchBest"); };
  auto shown = [&](int level) { return mark(level).ActiveInHierarchy(); };
  auto usable = [&](int level) { return mark(level).GetComponent<fs::Button>()->interactable; };
  auto line = [&] { return s.Shown("ParkingPWatchStatus").GetComponent<fs::Text>()->text; };
  for (int level : {1, 3}) {
    ASSERT_TRUE(shown(level)) << level;
    EXPECT_TRUE(usable(level)) << level;
  }
  // Unlocked and not won, or locked: no mark at all.
  ASSERT_TRUE(mark(2) && mark(4));
  EXPECT_FALSE(shown(2));
  EXPECT_FALSE(shown(4));
  const std::string hint = line();
  EXPECT_NE(hint.find("watch your best win"), std::string::npos) << hint;

  // The mouse on level 3's mark: the viewer, not the garage.
  const fs::Rect at = fs::CanvasRectOf(mark(3));
  fs::UiInputRouter router;
  fs::UiInteraction clicked;
  fs::InputState input;
  input.mouseSeen = true;
  input.mousePositionPx = {at.x + at.width / 2, at.y + at.height / 2};
  for (const bool down : {true, false}) {
    input.mouse.ClearEdges();
    input.mouse.Set(static_cast<std::size_t>(fs::MouseButton::Left), down);
    router.Route(fs::CollectSceneUi(s.engine()).elements, input, fs::UiScale::ForWindow(1280, 720), clicked);
  }
  EXPECT_EQ(fs::ApplyUiClicks(fs::CollectSceneUi(s.engine()), clicked), 1);
  EXPECT_EQ(watch.watched, (std::vector<std::pair<int, int>>{{2, 3}}));
  s.f.Step(10);
  EXPECT_TRUE(s.IsShown("ParkingP")) << "the press chose the level too";
  EXPECT_EQ(line(), scenes::ReplayWatchStatus::kPlaying);
  EXPECT_FALSE(usable(1)) << "a second viewer while one plays";
  EXPECT_FALSE(usable(3));

  // Closed; then a file that cannot be played.
  watch.open = false;
  s.f.Step();
  EXPECT_TRUE(usable(1));
  EXPECT_EQ(line(), hint);
  watch.nextProblem = "no replay is kept for this level";
  ASSERT_TRUE(s.Click("L1WatchBest"));
  s.f.Step();
  EXPECT_EQ(line(), std::string(scenes::ReplayWatchStatus::kCouldNot) + "no replay is kept for this level");
  EXPECT_EQ(watch.watched.back(), (std::pair<int, int>{2, 1}));
}

}  // namespace
