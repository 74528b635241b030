/*
 * Checks how a mode press and a level press change the stored keys, the level buttons and the
 * panels. Level keys join the level and the mode: L12IsLock is level 1 of mode 2, and a stored 1
 * means unlocked. Tests write such keys before calling OnModeSelectionQZ, because the press itself
 * reads them and sets the buttons, with no frame needed. Panel changes come later, so those tests
 * move the clock and look just before and just after the expected moment.
 */
#include "menus/mode_selection_vx.h"

#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace {

using menutest::MenuScene;

// Ads removed: the move-on signal comes at once, so the panels follow the
// real-time waits alone.
struct ModeScene : MenuScene {
  ModeScene() {
    // Must be stored before Open: a menu started on a store without this key ends up with
    // IsAdRemoved at "No".
    prefs.SetString("IsAdRemoved", "Yes");
    Open();
  }
  bool Badge(int mode, int level, const char* child) { return Level(mode, level).Find(child).ActiveSelf(); }
};

TEST(ModeSelection, FirstOpeningOfAModeUnlocksItsFirstLevelAndWritesNoOtherLevelKey) {
  ModeScene s;
  const auto before = s.Store();
  s.modes->OnModeSelectionQZ(2);
  auto after = s.Store();
  // Dropping the keys known before leaves only those the press added. A changed value under an old
  // key would not show up here.
  for (const auto& [key, value] : before) after.erase(key);
  EXPECT_EQ(after, (std::map<std::string, std::string>{{"CurrentModeQZ", "2"}, {"L12IsLock", "1"}}));
  EXPECT_FALSE(s.prefs.HasKey("L11IsLock"));
  EXPECT_FALSE(s.prefs.HasKey("L13IsLock"));
  EXPECT_FALSE(s.Shown("ModeSelP_VX"));

  // Only level 1 can be played; it carries the highlight.
  EXPECT_TRUE(s.Interactable(s.Level(2, 1)));
  EXPECT_FALSE(s.Badge(2, 1, "Lock"));
  EXPECT_TRUE(s.Badge(2, 1, "Glow"));
  for (int n = 2; n <= 26; ++n) {
    EXPECT_FALSE(s.Interactable(s.Level(2, n))) << n;
    EXPECT_TRUE(s.Badge(2, n, "Lock")) << n;
  }
  EXPECT_EQ(s.modes->MaxLevelUnlockedIndex, 0);
  EXPECT_EQ(s.modes->TotalLevels, 26);
}

TEST(ModeSelection, EveryOpeningUnlocksTheFirstLevelAgain) {
  ModeScene s;
  s.modes->OnModeSelectionQZ(3);
  std::vector<std::string> writes;
  // Set after the first opening, so the list holds the second one's writes alone. The comparison
  // also fixes their order: the mode, then its first level.
  s.prefs.SetWriteListener([&](std::string_view key, std::string_view) { writes.emplace_back(key); });
  s.modes->OnModeSelectionQZ(3);
  EXPECT_EQ(writes, (std::vector<std::string>{"CurrentModeQZ", "L13IsLock"}));
}

TEST(ModeSelection, HighlightSitsOnTheLastLevelOfTheUnbrokenRunOfUnlockedLevels) {
  ModeScene s;
  // Level 5 is the gap: the run 1 to 4 ends there, so the highlight belongs on level 4, which is
  // index 3.
  for (int n : {1, 2, 3, 4, 6}) s.prefs.SetInt("L" + std::to_string(n) + "2IsLock", 1);
  for (int n : {1, 3}) s.prefs.SetInt("L" + std::to_string(n) + "2IsCompleted", 1);
  // A stale highlight after the first locked level is left as it is.
  s.Level(2, 9).Find("Glow").SetActive(true);
  // This stale highlight lies inside the run, so the opening has to switch it off.
  s.Level(2, 2).Find("Glow").SetActive(true);
  s.modes->OnModeSelectionQZ(2);
  EXPECT_EQ(s.modes->MaxLevelUnlockedIndex, 3);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(s.Badge(2, n, "Glow"), n == 4) << n;
  EXPECT_TRUE(s.Badge(2, 9, "Glow"));
  // Level 6 is unlocked though not in the run: playable, no highlight.
  EXPECT_TRUE(s.Interactable(s.Level(2, 6)));
  EXPECT_FALSE(s.Badge(2, 6, "Glow"));
  EXPECT_FALSE(s.Interactable(s.Level(2, 5)));
  EXPECT_TRUE(s.Badge(2, 1, "Completed"));
  EXPECT_FALSE(s.Badge(2, 2, "Completed"));
  EXPECT_TRUE(s.Badge(2, 3, "Completed"));
}

TEST(ModeSelection, AllLevelsUnlockedPutsTheHighlightOnTheLast) {
  ModeScene s;
  for (int n = 1; n <= 10; ++n) s.prefs.SetInt("L" + std::to_string(n) + "3IsLock", 1);
  s.modes->OnModeSelectionQZ(3);
  EXPECT_EQ(s.modes->MaxLevelUnlockedIndex, 9);
  EXPECT_TRUE(s.Badge(3, 10, "Glow"));
}

TEST(ModeSelection, UnlockedLevelsShowThePlayersBestTime) {
  ModeScene s;
  for (int n = 1; n <= 3; ++n) {
    // The fixture's buttons have no BestTime child, and the other tests open modes without one, so
    // the child is optional.
    fs::SceneObject best = s.f.engine().CreateObject("BestTime", s.Level(2, n));
    best.AddComponent<fs::Text>()->text = "unset";
  }
  // Stored in milliseconds: 39480 is 39.48 s, shown as 39.5. Level 1 needs no lock key here,
  // because the opening unlocks it.
  s.prefs.SetInt("L12BestTime", 39480);
  s.prefs.SetInt("L22IsLock", 1);
  s.prefs.SetInt("L32BestTime", 61000);  // locked: left as it was
  s.modes->OnModeSelectionQZ(2);
  EXPECT_EQ(s.Level(2, 1).Find("BestTime").GetComponent<fs::Text>()->text, "best 39.5 s");
  EXPECT_EQ(s.Level(2, 2).Find("BestTime").GetComponent<fs::Text>()->text, "best -") << "not won yet";
  EXPECT_EQ(s.Level(2, 3).Find("BestTime").GetComponent<fs::Text>()->text, "unset");
}

TEST(ModeSelection, LevelTimesReadAsSecondsThenMinutes) {
  EXPECT_EQ(LevelTimeText(42.44f), "42.4 s");
  // Rounding comes before the choice of format: 59.96 rounds to 60.0, which must read as a minute
  // and not as "60.0 s".
  EXPECT_EQ(LevelTimeText(59.96f), "1:00.0");
  // 65.25 is an exact tie in binary and has to go up to 5.3; rounding ties to even would give 5.2.
  EXPECT_EQ(LevelTimeText(65.25f), "1:05.3");
  EXPECT_EQ(LevelTimeText(-1.0f), "0.0 s");
}

TEST(ModeSelection, ALevelCompletedInModeOneShowsNoBadgeInModeTwo) {
  ModeScene s;
  s.prefs.SetInt("L21IsLock", 1);
  s.prefs.SetInt("L11IsCompleted", 1);
  s.prefs.SetInt("L22IsLock", 1);
  s.modes->OnModeSelectionQZ(2);
  EXPECT_FALSE(s.Badge(2, 1, "Completed"));
  EXPECT_FALSE(s.Badge(2, 2, "Completed"));
  s.modes->OnModeSelectionQZ(1);
  EXPECT_TRUE(s.Badge(1, 1, "Completed"));
  EXPECT_TRUE(s.Interactable(s.Level(1, 2)));
}

TEST(ModeSelection, ModePressLeadsToItsLevelPanelAfterFiveRealSeconds) {
  struct Case {
    int mode;
    const char* panel;
  } cases[] = {{1, "LEVELsP_VX"}, {2, "ParkingP"}, {3, "IMpossibleP"}};
  for (const Case& c : cases) {
    ModeScene s;
    s.modes->OnModeSelectionQZ(c.mode);
    s.f.Step();  // the move-on signal is tested once per frame
    EXPECT_TRUE(s.Shown("LoadingP"));
    s.f.engine().SetTimeScale(0);  // real-time waits go on
    // 4.9 s and then 0.2 s more bracket the five seconds, leaving room for whole frames on either
    // side.
    s.f.Simulate(4.9);
    EXPECT_FALSE(s.Shown(c.panel)) << c.mode;
    s.f.Simulate(0.2);
    EXPECT_TRUE(s.Shown(c.panel)) << c.mode;
    EXPECT_FALSE(s.Shown("LoadingP"));
  }
}

TEST(ModeSelection, ModePressWaitsForTheInterstitialNotice) {
  MenuScene s;  // ads on, none loaded: the move-on comes after one real second
  s.Open();
  s.modes->OnModeSelectionQZ(1);
  s.f.Simulate(0.9);
  EXPECT_FALSE(s.Shown("LoadingP"));
  s.f.Simulate(0.2);
  EXPECT_TRUE(s.Shown("LoadingP"));
  s.f.Simulate(5.0);
  EXPECT_TRUE(s.Shown("LEVELsP_VX"));
}

TEST(ModeSelection, ModesOutsideOneToThreeAreIgnored) {
  ModeScene s;
  const auto before = s.Store();
  for (int mode : {0, 4, -1}) s.modes->OnModeSelectionQZ(mode);
  EXPECT_EQ(s.Store(), before);
  EXPECT_EQ(s.modes->CurrentModeQZ, 0);
}

TEST(ModeSelection, LevelChoiceStoresTheLevelAndOpensTheGarage) {
  ModeScene s;
  // With eight levels unlocked the opening highlights level 8, so choosing 7 has to move the
  // highlight.
  for (int n = 1; n <= 8; ++n) s.prefs.SetInt("L" + std::to_string(n) + "1IsLock", 1);
  s.modes->OnModeSelectionQZ(1);
  s.f.Simulate(5.1);
  ASSERT_TRUE(s.Shown("LEVELsP_VX"));
  s.modes->OnLevelButtonClick(7);
  EXPECT_EQ(s.prefs.GetInt("SelectedLevel"), 7);
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(s.Badge(1, n, "Glow"), n == 7) << n;
  EXPECT_FALSE(s.Shown("LEVELsP_VX"));
  // 0.4 s and then 0.2 s bracket a wait of half a second before the loading panel appears.
  s.f.Simulate(0.4);
  EXPECT_FALSE(s.Shown("LoadingP"));
  s.f.Simulate(0.2);
  EXPECT_TRUE(s.Shown("LoadingP"));
  s.f.Simulate(5.0);
  EXPECT_TRUE(s.Shown("VehicleSelP_VX"));
  EXPECT_FALSE(s.Shown("LoadingP"));

  // The garage's way back shows the panel as it was left.
  s.menu->ClickBackV();
  s.f.Simulate(0.2);
  EXPECT_TRUE(s.Shown("LEVELsP_VX"));
  EXPECT_TRUE(s.Badge(1, 7, "Glow"));
}

TEST(ModeSelection, LevelNumbersOutsideTheModeAreIgnored) {
  ModeScene s;
  s.modes->OnModeSelectionQZ(3);
  // 11 is a valid level in modes 1 and 2, so the limit has to come from the mode that is open.
  for (int level : {0, 11, -3}) s.modes->OnLevelButtonClick(level);
  EXPECT_FALSE(s.prefs.HasKey("SelectedLevel"));
}

TEST(ModeSelection, BackButtonsReturnToTheModePanelWithTheirOwnText) {
  ModeScene s;
  s.WaitForAnalytics();
  struct Case {
    void (ModeSelection_VX::*handler)();
    const char* panel;
    const char* event;
  } cases[] = {{&ModeSelection_VX::onCLICKLvlBack, "LEVELsP_VX", "button_click_citypannelLvlback"},
               {&ModeSelection_VX::onCLICKParkBack, "ParkingP", "button_click_parkingpannelLvlback"},
               {&ModeSelection_VX::onCLICKImPLvlBack, "IMpossibleP", "button_click_impossibleLvlpannelback"}};
  for (const Case& c : cases) {
    // Setting the panels by hand gives each back button its starting state without waiting through
    // a loading.
    s.Obj(c.panel).SetActive(true);
    s.Obj("ModeSelP_VX").SetActive(false);
    (s.modes->*c.handler)();
    EXPECT_FALSE(s.Shown(c.panel));
    EXPECT_TRUE(s.Shown("ModeSelP_VX"));
    EXPECT_EQ(s.Events().back(), c.event);
  }
}

}  // namespace
