#pragma once
// The pieces of the menu scene, split by screen; only main_scene*.cpp use
// this header. Each piece adds its objects under `canvas` (or the scene's
// 3D stage) and wires them into the two controllers.

#include <string>

#include "menus/main_script_vxus.h"
#include "menus/mode_selection_vx.h"
#include "platform/engine/engine.h"
#include "scenes/data_loader.h"
#include "scenes/ui_kit.h"

namespace scenes::menu_scene {

struct MenuBuild {
  fs::Engine& engine;
  const GameData& data;
  fs::SceneObject canvas;
  MainScript_VXus* menu = nullptr;
  ModeSelection_VX* modes = nullptr;
};

// main_scene_levels.cpp: the mode panel and the three level panels.
void BuildModePanel(MenuBuild& b);
void BuildLevelPanels(MenuBuild& b);

// main_scene_garage.cpp: the turntable with the buses (3D), the garage panel
// and the unlock and coin advertisement panels.
void BuildGarageStage(MenuBuild& b);
void BuildGaragePanel(MenuBuild& b);
void BuildRewardPanels(MenuBuild& b);

// Where every menu screen keeps its back button: the bottom right corner,
// which no banner slot takes.
inline const UiRect kBackRect = UiRect::At({1, 0}, {-100, 60}, {150, 70});

// main_scene_privacy.cpp: the settings panel's Privacy entry and the
// Privacy and "What we send" screens. After the settings panel.
void BuildPrivacyScreens(MenuBuild& b);

// main_scene_controls.cpp: the settings panel's "Keys & pad" entry and the
// screen that sets up keys, pad and tilt. After the settings panel.
void BuildControlsScreen(MenuBuild& b);

// A hidden full-screen pop-up with a centred box and a message; returns the
// pop-up (the box is its child named name + "Box").
fs::SceneObject MakePopup(MenuBuild& b, const std::string& name, const std::string& message,
                          fs::Vec2 boxSize = {640, 245});

}  // namespace scenes::menu_scene
