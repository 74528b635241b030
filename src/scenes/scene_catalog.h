#pragma once
// The game's three scenes, registered by build index and name: 0 the first
// scene (privacy gate and ad manager), 1 "MainScene" (the menu), 2
// "PlayScene" (the level). The data is shared with every later load.

#include <memory>

#include "scenes/data_loader.h"

namespace fs {
class Engine;
}

namespace scenes {

void RegisterAll(fs::Engine& engine, std::shared_ptr<const GameData> data);

}  // namespace scenes
