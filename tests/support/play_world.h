#pragma once
// The level scene as the game builds it from the shipped data, on a headless
// engine with Bullet and the vehicle registry; ads are removed and the
// internet reachable, so no advertisement holds a sequence.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "level/player_handler_vx.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/data_loader.h"
#include "scenes/play_scene.h"
#include "state/prefs_keys.h"
#include "support/engine_fixture.h"

namespace fs::testing {

// The shipped game data, loaded once.
inline const scenes::GameData& Data() {
  static const scenes::DataResult result = scenes::LoadGameData(std::filesystem::path(FS_SOURCE_DIR) / "assets");
  if (!result.Ok()) ADD_FAILURE() << result.error;
  static const scenes::GameData empty;
  return result.Ok() ? *result.data : empty;
}

struct LogRecorder : fs::EngineObserver {
  std::vector<std::string> lines;
  void OnLog(std::string_view message) override { lines.emplace_back(message); }
};

struct PlayWorld {
  fs::PhysicsSystem physics;
  fs::VehicleRegistry registry;
  fs::MemoryPrefsStore prefs;
  LogRecorder log;
  EngineFixture f;

  // `frames`: frames run after the load (the first runs Start).
  PlayWorld(int mode, int level, int bus = 0, int frames = 1) {
    prefs.SetInt(prefs::kCurrentModeQZ, mode);
    prefs.SetInt(prefs::kSelectedLevel, level);
    prefs.SetInt(prefs::kSelectedVehicle, bus);
    prefs.SetString(prefs::kIsAdRemoved, prefs::kYes);
    fs::Engine& e = f.engine();
    e.SetPrefs(&prefs);
    e.AddObserver(&log);
    e.GetApplication().forcedReachability = 1;
    physics.Install(e);
    e.SetService(&registry);
    e.RegisterScene(1, "MainScene", [](fs::Engine&) {});
    e.RegisterScene(scenes::kPlaySceneIndex, scenes::kPlaySceneName,
                    [](fs::Engine& engine) { scenes::BuildPlayScene(engine, Data()); });
    e.LoadSceneNow(scenes::kPlaySceneIndex);
    f.Step(frames);
  }
  ~PlayWorld() { f.engine().RemoveObserver(&log); }

  PlayerHandler_VX* Handler() { return f.engine().FindObjectOfType<PlayerHandler_VX>(true); }
  fs::SceneObject Find(std::string_view name) { return f.engine().FindIncludingHidden(name); }
  bool Click(std::string_view name) {
    auto* button = Find(name).GetComponent<fs::Button>();
    return button && button->Click();
  }
};

}  // namespace fs::testing
