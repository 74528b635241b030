#pragma once
// The first scene of the game (build index 0): the privacy-consent gate and
// the persistent managers that live from here to the end of the run — the ad
// manager with its scene settings (unit ids, banner slots, notice panel,
// no-internet pop-up, privacy-policy page), the sound manager with the menu
// and level music, and the analytics wrapper. The gate asks for consent once,
// initialises the advertising SDK and loads the menu.
//
// The ad manager's two panels are children of its own object, so they travel
// with it across scene loads; a copy of this scene loaded again brings a
// second manager that destroys itself together with its panels.

#include <string_view>

#include "platform/engine/engine.h"
#include "scenes/data_loader.h"

namespace scenes {

inline constexpr int kFirstSceneIndex = 0;
inline constexpr std::string_view kFirstSceneName = "FirstScene";

// Builds the scene into `engine` (the engine calls it when the scene loads).
void BuildFirstScene(fs::Engine& engine, const GameData& data);

}  // namespace scenes
