// One frame of a running city level: the clock counting, the bus drawing
// itself towards a far stop, 40 trigger zones in the scene, and one zone entered
// and left per frame (a gate, so the level goes on). No physics system runs:
// this measures the game's own code and the engine frame around it.

#include <benchmark/benchmark.h>

#include "level/level_scene.h"
#include "platform/engine/animator.h"
#include "world/player_vx.h"

namespace {

void BM_LevelFrameWithFortyZones(benchmark::State& state) {
  level_test::LevelScene s(1, 3);
  Player_VX* bus = nullptr;
  std::vector<fs::Collider*> zones;
  s.extra = [&](fs::Engine& e, level_test::LevelScene& scene) {
    bus = scene.buses[0].AddComponent<Player_VX>();
    for (int i = 0; i < 40; ++i) {
      std::string name = "Zone";
      name += std::to_string(i);
      fs::SceneObject zone = e.CreateObject(name);
      zone.SetTag(i % 2 ? "Gate" : "EndPointGateTrigger");
      zone.SetPosition({0, 0, float(20 * i)});
      e.CreateObject("Arm", zone).AddComponent<fs::Animator>();
      auto* collider = zone.AddComponent<fs::Collider>();
      collider->isTrigger = true;
      zones.push_back(collider);
    }
  };
  s.Load();
  s.Bus().SetActive(true);
  s.handler->SetCheckPoints();
  s.handler->VX_EngineStart = true;
  s.handler->VX_time = 1e9f;
  s.f.Step(1);
  // A far pick-up point: the bus draws itself towards it for the whole run.
  fs::SceneObject stop = s.engine().CreateObject("PickupPoint");
  stop.SetTag("PickupPoint");
  stop.SetPosition({0, 0, 1e6f});
  fs::Collider& stopZone = *stop.AddComponent<fs::Collider>();
  stopZone.isTrigger = true;
  fs::Collider& busCollider = *s.Bus().GetComponent<fs::Collider>();
  s.engine().DispatchTrigger(true, stopZone, busCollider);
  if (!bus->isPassengerPickup) state.SkipWithError("the bus is not driving");
  size_t next = 0;
  for (auto _ : state) {
    fs::Collider& zone = *zones[next++ % zones.size()];
    s.engine().DispatchTrigger(true, zone, busCollider);
    s.engine().DispatchTrigger(false, zone, busCollider);
    s.f.Step(1);
  }
  benchmark::DoNotOptimize(s.handler->VX_time);
}
BENCHMARK(BM_LevelFrameWithFortyZones);

}  // namespace
