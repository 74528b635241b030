// The level scene's load against its data: reading and parsing the largest
// level's file alone, and loading the level scene for that level (build plus
// its first frame, with physics and vehicles as in the game). The builder
// makes only the selected level, so the second should stay within about
// twice the first.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/physics/physics_system.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/data_loader.h"
#include "scenes/play_scene.h"
#include "state/prefs_keys.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(FS_SOURCE_DIR) / "assets";
// City level 15 has the most content of all 51 levels.
constexpr int kLargestMode = 1;
constexpr int kLargestLevel = 15;

void BM_ReadLargestLevelFile(benchmark::State& state) {
  for (auto _ : state) {
    scenes::LevelFileResult result = scenes::LoadLevelFile(kAssets / "levels/city.json", scenes::Mode::City);
    if (!result.Ok()) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ReadLargestLevelFile)->Unit(benchmark::kMillisecond);

void BM_LoadPlaySceneLargestLevel(benchmark::State& state) {
  const scenes::DataResult data = scenes::LoadGameData(kAssets);
  if (!data.Ok()) {
    state.SkipWithError(data.error.c_str());
    return;
  }
  fs::PhysicsSystem physics;
  fs::VehicleRegistry registry;
  fs::MemoryPrefsStore prefs;
  prefs.SetInt(prefs::kCurrentModeQZ, kLargestMode);
  prefs.SetInt(prefs::kSelectedLevel, kLargestLevel);
  prefs.SetString(prefs::kIsAdRemoved, prefs::kYes);
  fs::ManualClock clock;
  fs::Engine e(clock);
  e.SetPrefs(&prefs);
  e.GetApplication().forcedReachability = 1;
  physics.Install(e);
  e.SetService(&registry);
  e.RegisterScene(1, "MainScene", [](fs::Engine&) {});
  e.RegisterScene(scenes::kPlaySceneIndex, scenes::kPlaySceneName,
                  [&data](fs::Engine& engine) { scenes::BuildPlayScene(engine, *data.data); });
  for (auto _ : state) {
    e.LoadSceneNow(scenes::kPlaySceneIndex);
    clock.Advance(1.0 / 60.0);
    e.Frame();
    benchmark::DoNotOptimize(e.ObjectCount());
  }
}
BENCHMARK(BM_LoadPlaySceneLargestLevel)->Unit(benchmark::kMillisecond);

}  // namespace
