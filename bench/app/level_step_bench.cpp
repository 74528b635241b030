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

#include <algorithm>
#include <memory>

#include "level_run.h"

namespace fs::bench {
namespace {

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
}  // namespace fs::bench
