// A level of the real game in play: city level 15 and parking level 26 built
// from the game's data with all its services, the autopilot driving the bus,
// one engine frame (one fixed step) per iteration. Reports, as ratios to
// Bullet's own stepSimulation in the same frames:
//   frame_over_bullet    the whole engine frame (fixed step with every
//                        FixedUpdate, the physics binding and the autopilot,
//                        Update, sequences, tweens)
//   fixed_over_bullet    the fixed-step systems: the physics binding with its
//                        world step and event dispatch, and the autopilot
//   binding_over_bullet  the physics binding's own share: discovery, sync,
//                        write-back, the world adapter and dispatch
// and the bodies, colliders and simulated seconds per wall second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/game_services.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_system.h"
#include "state/prefs_keys.h"

namespace fs {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Long enough to reach the level's busy part, short of its end.
constexpr int kWarmFrames = 600;

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Brackets the fixed-step systems: one before the physics system, one after
// the autopilot.
class StepMark final : public FixedStepSystem {
 public:
  void FixedStep(float) override { at = WallSeconds(); }
  double at = 0;
};

// Lifetime order: services, then the engine, as the headless runner has it.
struct LevelRun {
  LevelRun(int mode, int level) : services(Options()) {
    engine.AddFixedStepSystem(&before);
    services.Install(engine);
    engine.AddFixedStepSystem(&after);
    physics = engine.Service<PhysicsSystem>();
    physics->SetProfilingClock(WallSeconds);
    PrefsStore& prefs = services.Prefs();
    prefs.SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
    prefs.SetInt(prefs::kCurrentModeQZ, mode);
    prefs.SetInt(prefs::kSelectedLevel, level);
    prefs.SetInt(prefs::kSelectedVehicle, 0);
    ok = services.DataError().empty() && services.RegisterScenes(engine);
    if (!ok) return;
    engine.LoadSceneNow(0);
    engine.LoadScene(2);
    engine.Frame();
    Frames(120);
    auto* handler = engine.FindObjectOfType<PlayerHandler_VX>();
    ok = handler != nullptr;
    if (!ok) return;
    services.Autopilot().on = true;
    handler->OnclickStoryLine();
    // Intro cutscene and countdown, then the bus in play for a while.
    for (int i = 0; i < 60 * 60 && !handler->VX_EngineStart; ++i) Frames(1);
    ok = handler->VX_EngineStart;
    Frames(kWarmFrames);
  }

  static app::ServiceOptions Options() {
    app::ServiceOptions o;
    o.headless = true;
    return o;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(kFrameSeconds);
      engine.Frame();
    }
  }

  app::GameServices services;
  ManualClock clock;
  Engine engine{clock};
  StepMark before, after;
  PhysicsSystem* physics = nullptr;
  bool ok = false;
};

void BM_LevelFrame(benchmark::State& state) {
  const int mode = int(state.range(0));
  const int level = int(state.range(1));
  auto run = std::make_unique<LevelRun>(mode, level);
  if (!run->ok) {
    state.SkipWithError("the level did not come into play");
    return;
  }
  double frameSum = 0, fixedSum = 0, bindingSum = 0, bulletSum = 0;
  double syncSum = 0, adapterSum = 0, writeSum = 0, dispatchSum = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const double t0 = WallSeconds();
    run->Frames(1);
    const double t1 = WallSeconds();
    const PhysicsSystemProfile& p = run->physics->LastProfile();
    frameSum += t1 - t0;
    fixedSum += run->after.at - run->before.at;
    bulletSum += p.bulletSeconds;
    bindingSum += p.syncSeconds + (p.stepSeconds - p.bulletSeconds) + p.writeSeconds + p.dispatchSeconds;
    syncSum += p.syncSeconds;
    adapterSum += p.stepSeconds - p.bulletSeconds;
    writeSum += p.writeSeconds;
    dispatchSum += p.dispatchSeconds;
    ++frames;
  }
  const double bullet = std::max(1e-12, bulletSum);
  state.counters["frame_us"] = frameSum / double(frames) * 1e6;
  state.counters["bullet_us"] = bulletSum / double(frames) * 1e6;
  state.counters["frame_over_bullet"] = frameSum / bullet;
  state.counters["fixed_over_bullet"] = fixedSum / bullet;
  state.counters["binding_over_bullet"] = bindingSum / bullet;
  // The binding's parts: sync, the world adapter around Bullet (trigger sync, event
  // collection), write-back, dispatch with the handlers.
  state.counters["sync_over_bullet"] = syncSum / bullet;
  state.counters["adapter_over_bullet"] = adapterSum / bullet;
  state.counters["write_over_bullet"] = writeSum / bullet;
  state.counters["dispatch_over_bullet"] = dispatchSum / bullet;
  state.counters["bodies"] = double(run->physics->BodyCount());
  state.counters["colliders"] = double(run->physics->ColliderCount());
  state.counters["realtime_factor"] = double(frames) * kFrameSeconds / std::max(1e-12, frameSum);
}
// 1200 frames: 20 s of the level in play after its first 10 s.
BENCHMARK(BM_LevelFrame)->Args({1, 15})->Args({2, 26})->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fs
