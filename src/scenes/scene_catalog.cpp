/*
 * Registers a builder for each scene under its index and name, without building any here.
 */
#include "scenes/scene_catalog.h"

#include "platform/engine/engine.h"
#include "scenes/first_scene.h"
#include "scenes/main_scene.h"
#include "scenes/play_scene.h"

namespace scenes {

void RegisterAll(fs::Engine& engine, std::shared_ptr<const GameData> data) {
  // Each lambda holds its own shared_ptr copy, keeping the data alive for builds after this
  // returns.
  engine.RegisterScene(kFirstSceneIndex, std::string(kFirstSceneName),
                       [data](fs::Engine& e) { BuildFirstScene(e, *data); });
  engine.RegisterScene(kMainSceneIndex, std::string(kMainSceneName),
                       [data](fs::Engine& e) { BuildMainScene(e, *data); });
  engine.RegisterScene(kPlaySceneIndex, kPlaySceneName, [data](fs::Engine& e) { BuildPlayScene(e, *data); });
}

}  // namespace scenes
