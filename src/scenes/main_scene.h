#pragma once
// The menu scene "MainScene" (build index 1): the menu controller
// MainScript_VXus with its main, settings and quit panels, the mode and level
// selection ModeSelection_VX with the three modes' level panels (buttons
// L1..Ln per mode), the bus garage with Bus1..Bus6 on a turntable, the
// loading panel, the pop-ups and the cross-promotion views. Every button is
// bound to its handler here; the panels the two controllers share are the
// same objects, named as the menu controller names them.

#include <string_view>

#include "platform/engine/engine.h"
#include "scenes/data_loader.h"

namespace scenes {

inline constexpr int kMainSceneIndex = 1;
inline constexpr std::string_view kMainSceneName = "MainScene";

void BuildMainScene(fs::Engine& engine, const GameData& data);

}  // namespace scenes
