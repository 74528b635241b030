// One fixed step of a level-sized scene: a driven bus, 50 cones and 40 trigger zones.
// Reports the median and 99th percentile of a whole step, the adapter's own share
// (syncing, event collection and dispatch) against Bullet's stepSimulation, and how many
// simulated seconds run per wall-clock second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/vehicle/vehicle_controller.h"

namespace fs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class CountingListener : public PhysicsEventListener {
public:
  void OnTrigger(const TriggerEvent&) override { ++triggers; }
  void OnContact(const ContactEvent&) override { ++contacts; }
  int triggers = 0;
  int contacts = 0;
};

struct Scene {
  Scene() {
    ColliderDesc ground;
    ground.halfExtents = {400, 0.5f, 400};
    (void)world.AddCollider({}, ground, {{0, -0.5f, 0}, {}});
    VehicleTuning tuning = VehicleTuning::Bus();
    BodyId body = CreateVehicleBody(world, tuning, {{0, 0.3f, 0}, {}});
    bus = std::make_unique<VehicleController>(world, body, tuning);
    // Cones in two rows along the road, some in the bus's path.
    for (int i = 0; i < 50; ++i) {
      BodyDesc bd;
      bd.position = {float(i % 2) * 3.0f - 1.5f, 0, 10.0f + 6.0f * float(i / 2)};
      bd.mass = 3;
      BodyId cone = world.CreateBody(bd);
      ColliderDesc d;
      d.halfExtents = {0.2f, 0.35f, 0.2f};
      (void)world.AddCollider(cone, d, {bd.position + Vec3{0, 0.35f, 0}, {}});
    }
    // Zones across the road every 8 m: checkpoints, gates, the finish.
    for (int i = 0; i < 40; ++i) {
      ColliderDesc zone;
      zone.halfExtents = {5, 2, 1};
      zone.isTrigger = true;
      (void)world.AddCollider({}, zone, {{0, 2, 8.0f + 8.0f * float(i)}, {}});
    }
    world.SetProfilingClock(WallSeconds);
  }

  void Step(int i) {
    bus->SetInput({1.0f, std::sin(float(i) * 0.01f) * 0.3f, 0.0f, false});
    world.Step(kDt);
    world.DispatchEvents(listener);
  }

  PhysicsWorld world;
  std::unique_ptr<VehicleController> bus;
  CountingListener listener;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_StepBusConesZones(benchmark::State& state) {
  std::vector<double> step, bullet, adapter;
  double bulletSum = 0, adapterSum = 0, wallSum = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    // A fresh scene per 20 simulated seconds keeps the bus among the cones and zones.
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    for (int i = 0; i < 1200; ++i) {
      double t0 = WallSeconds();
      scene->Step(i);
      double t1 = WallSeconds();
      const StepProfile& p = scene->world.LastStepProfile();
      step.push_back(t1 - t0);
      bullet.push_back(p.bulletSeconds);
      adapter.push_back(p.adapterSeconds + p.dispatchSeconds);
      bulletSum += p.bulletSeconds;
      adapterSum += p.adapterSeconds + p.dispatchSeconds;
      wallSum += t1 - t0;
      ++steps;
    }
    benchmark::DoNotOptimize(scene->listener.triggers);
  }
  state.counters["step_median_us"] = Percentile(step, 0.5) * 1e6;
  state.counters["step_p99_us"] = Percentile(step, 0.99) * 1e6;
  state.counters["bullet_median_us"] = Percentile(bullet, 0.5) * 1e6;
  state.counters["adapter_median_us"] = Percentile(adapter, 0.5) * 1e6;
  state.counters["adapter_over_bullet"] = adapterSum / std::max(1e-12, bulletSum);
  state.counters["realtime_factor"] = double(steps) * kDt / std::max(1e-12, wallSum);
}
BENCHMARK(BM_StepBusConesZones)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace fs
