#pragma once
// ModeSelection_VX: the mode panel and the three level panels of the menu.
//
// Lives on an always-shown object of the menu scene (its sequences end when
// its object is hidden, so it must not sit on one of the panels it hides).
// A mode button stores the mode and computes, once per press, each level's
// lock, completed and next-to-play state from the level keys; a level button
// stores the level and leads to the bus garage. Both sequences wait for the
// ad manager's move-on signal or in real time, so they go on while the game
// is frozen at time scale 0.
//
// The panels are the same scene objects as the menu controller's:
// ModeSelectionP_VX is its ModeSelP_VX and VehicleSelectionPanel its
// VehicleSelP_VX.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

// A time on a level's clock as the level panel shows it: "42.4 s", "1:05.3".
std::string LevelTimeText(float seconds);

class ModeSelection_VX : public fs::Behaviour {
 public:
  std::string_view TypeName() const override { return "ModeSelection_VX"; }

  // ---- scene settings and state
  bool isShowAd = false;     // kept for the scenes; unused
  fs::SceneObject MainP_VX;  // kept for the scenes; unused
  fs::SceneObject ModeSelectionP_VX;
  fs::SceneObject LEVELsP_VX;
  fs::SceneObject VehicleSelectionPanel;
  fs::SceneObject ParkingP;
  fs::SceneObject IMpossibleP;
  fs::SceneObject LoadingP;
  // Level buttons in level order; each has a Button and the direct children
  // "Lock", "Completed" and "Glow". Their names are the level object names of
  // the level keys.
  std::vector<fs::SceneObject> AllLEVELsP_VX;
  std::vector<fs::SceneObject> AllParkingLvls;
  std::vector<fs::SceneObject> AllImpossibleLvls;
  int32_t i = 0;  // kept for the scenes; unused
  int32_t TotalLevels = 0;
  // The current mode's level buttons (a copy of its array).
  std::vector<fs::SceneObject> Levels;
  // Position of the last level of the unbroken run of unlocked levels from 1.
  int32_t MaxLevelUnlockedIndex = 0;
  int32_t CurrentModeQZ = 0;
  int32_t SelectLevel = 0;  // kept for the scenes; unused

  // ---- button handlers
  // Modes other than 1 to 3 are ignored: nothing is stored or shown.
  void OnModeSelectionQZ(int32_t ModeNo);
  // Levels outside the current mode's list are ignored.
  void OnLevelButtonClick(int32_t level);
  void onCLICKLvlBack();
  void onCLICKParkBack();
  void onCLICKImPLvlBack();

  // ---- internal steps, public for the scenario scripts and tests
  void SetDummyLevelArray();
  void SetLevelsStatus();
  void GetMaxLevelUnlockedIndex();
  fs::Sequence ShowLeveleSelectionPannel();
  fs::Sequence Loading_VX();

 private:
  void BackToModes(fs::SceneObject panel, std::string_view text);
  int32_t UnlockValue(const fs::SceneObject& level);
};
