#include "app/game_catalog.h"

#include "platform/engine/engine.h"
#include "menus/menu_handlers.h"

namespace fs::app {

void RegisterPlaceholderScenes(Engine& engine) {
  engine.RegisterScene(0, "FirstScene", [](Engine&) {});
}

void RegisterGameHandlers() {
  static bool done = false;
  if (done) return;
  done = true;
  menus::RegisterMenuHandlers();
}

GameCatalog DefaultGameCatalog() {
  GameCatalog catalog;
  catalog.gameScenes = true;
  catalog.registerHandlers = RegisterGameHandlers;
  return catalog;
}

}  // namespace fs::app
