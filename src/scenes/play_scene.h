#pragma once
// The level scene, "PlayScene" (build index 2): the level controller with
// every scene setting it reads, the six buses with their rules, the level
// roots of all three modes, the cutscene objects and cameras, and the
// in-level user interface with its buttons bound to their handlers.
//
// Only the selected level is built in full. The builder reads "CurrentModeQZ"
// and "SelectedLevel" from the prefs store: every level of every mode gets a
// root object (so the controller's per-level arrays are complete), but only
// the selected level's root holds roads, zones, cones and props. A stored
// mode or level that names no level builds no level content; the controller
// then sends the player back to the menu.

#include "platform/engine/engine.h"
#include "scenes/data_loader.h"

namespace scenes {

inline constexpr int kPlaySceneIndex = 2;
inline constexpr const char* kPlaySceneName = "PlayScene";

// The scene builder; `data` must outlive every load of the scene.
void BuildPlayScene(fs::Engine& engine, const GameData& data);

}  // namespace scenes
