#include "app/game_catalog.h"

#include "platform/engine/engine.h"

namespace fs::app {

void RegisterPlaceholderScenes(Engine& engine) {
  engine.RegisterScene(0, "FirstScene", [](Engine&) {});
}

GameCatalog DefaultGameCatalog() {
  GameCatalog catalog;
  // Swapped for the game's own scene builders once they exist.
  catalog.scenes = RegisterPlaceholderScenes;
  return catalog;
}

}  // namespace fs::app
