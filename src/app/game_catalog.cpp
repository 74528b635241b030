/*
 * Gathers the handler registration of four modules into one function, which the default catalog
 * carries as its callback.
 */
#include "app/game_catalog.h"

#include "crosspromo/crosspromo_handlers.h"
#include "level/level_handlers.h"
#include "menus/menu_handlers.h"
#include "world/player_vx.h"

namespace fs::app {

void RegisterGameHandlers() {
  // Set before registering, so repeated calls do nothing.
  static bool done = false;
  if (done) return;
  done = true;
  menus::RegisterMenuHandlers();
  level::RegisterLevelHandlers();
  world::RegisterBusHandlers();
  crosspromo::RegisterCrossPromoHandlers();
}

GameCatalog DefaultGameCatalog() {
  GameCatalog catalog;
  catalog.gameScenes = true;
  catalog.registerHandlers = RegisterGameHandlers;
  return catalog;
}

}  // namespace fs::app
