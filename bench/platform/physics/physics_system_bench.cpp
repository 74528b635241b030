// One engine frame (one fixed step) of a level-sized scene through the physics binding:
// a driven bus, 50 cones and 40 trigger zones as scene objects with behaviours hearing
// the events. Reports the median and 99th percentile of a whole frame, the binding's own
// share (sync, write-back and dispatch) against the world's Step and Bullet's part of it,
// and how many simulated seconds run per wall-clock second headless.
//
// Two more compare scenes side by side in one run, as ratios:
//   static zones: the same scene with 40 and with 640 static trigger zones (the extra
//     ones off the road, like the zones of a level the bus is not near); the cost of a
//     frame should not grow with zones that nothing touches.
//   large trigger: cones at rest with and without one large static trigger over them
//     (a parking level's "plane" area); resting bodies inside a trigger should cost
//     Bullet no more than resting bodies elsewhere.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/physics_components.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/vehicle_controls.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"

namespace fs {
namespace {

constexpr double kDt = 1.0 / 60.0;

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Counter : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { ++*count; }
  void OnTriggerExit(Collider&) override { ++*count; }
  void OnCollisionEnter(const Collision&) override { ++*count; }
  int* count = nullptr;
};

Collider* Box(SceneObject o, Vec3 size, Vec3 center = {}, bool trigger = false) {
  auto* c = o.AddComponent<Collider>();
  c->size = size;
  c->center = center;
  c->isTrigger = trigger;
  return c;
}

// Lifetime order: physics and services before the engine.
struct Scene {
  explicit Scene(int zones = 40, bool largeTrigger = false) {
    physics.Install(engine);
    engine.SetService(&registry);
    engine.SetService(&controls);
    physics.SetProfilingClock(WallSeconds);
    SceneObject ground = engine.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    Box(ground, {800, 1, 800});
    bus = engine.CreateObject("Bus1");
    bus.SetPosition({0, 0.3f, 0});
    bus.AddComponent<PhysicsBody>();
    VehicleTuning t = VehicleTuning::Bus();
    Box(bus, t.bodyHalfExtents * 2.0f, t.bodyCenter);
    bus.AddComponent<VehicleDrive>();
    bus.AddComponent<Counter>()->count = &events;
    for (int i = 0; i < 50; ++i) {
      SceneObject cone = engine.CreateObject("Cone" + std::to_string(i));
      cone.SetTag("cones");
      cone.SetPosition({float(i % 2) * 3.0f - 1.5f, 0, 10.0f + 6.0f * float(i / 2)});
      cone.AddComponent<PhysicsBody>()->mass = 3;
      Box(cone, {0.4f, 0.7f, 0.4f}, {0, 0.35f, 0});
    }
    for (int i = 0; i < std::min(zones, 40); ++i) {
      SceneObject zone = engine.CreateObject("CP" + std::to_string(i));
      zone.SetTag("CP");
      zone.SetPosition({0, 2, 8.0f + 8.0f * float(i)});
      // Wide enough that the weaving bus crosses every one.
      Box(zone, {60, 4, 2}, {}, true);
      zone.AddComponent<Counter>()->count = &events;
    }
    // The rest in a grid beside the road, out of the bus's reach.
    for (int i = 40; i < zones; ++i) {
      SceneObject zone = engine.CreateObject("Zone" + std::to_string(i));
      zone.SetTag("png");
      const int k = i - 40;
      zone.SetPosition({60.0f + 6.0f * float(k % 40), 2, 6.0f * float(k / 40)});
      Box(zone, {4, 4, 4}, {}, true);
      zone.AddComponent<Counter>()->count = &events;
    }
    if (largeTrigger) {
      SceneObject plane = engine.CreateObject("Plane");
      plane.SetTag("plane");
      plane.SetPosition({0, 1, 160});
      Box(plane, {20, 2, 340}, {}, true);
    }
    engine.Frame();
  }

  void Frame(int i) {
    controls.SetProgrammaticInput({1.0f, std::sin(float(i) * 0.01f) * 0.3f, 0.0f, false});
    clock.Advance(kDt);
    engine.Frame();
  }

  PhysicsSystem physics;
  VehicleRegistry registry;
  VehicleControls controls;
  int events = 0;
  ManualClock clock;
  Engine engine{clock};
  SceneObject bus;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_EngineFrameBusConesZones(benchmark::State& state) {
  std::vector<double> frame, binding, worldStep, bullet;
  double bindingSum = 0, stepSum = 0, wallSum = 0;
  int64_t frames = 0;
  double eventsLastRun = 0;
  for (auto _ : state) {
    // A fresh scene per 20 simulated seconds keeps the bus among the cones and zones.
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    for (int i = 0; i < 1200; ++i) {
      double t0 = WallSeconds();
      scene->Frame(i);
      double t1 = WallSeconds();
      const PhysicsSystemProfile& p = scene->physics.LastProfile();
      const double own = p.syncSeconds + p.writeSeconds + p.dispatchSeconds;
      frame.push_back(t1 - t0);
      binding.push_back(own);
      worldStep.push_back(p.stepSeconds);
      bullet.push_back(p.bulletSeconds);
      bindingSum += own;
      stepSum += p.stepSeconds;
      wallSum += t1 - t0;
      ++frames;
    }
    eventsLastRun = scene->events;
  }
  state.counters["frame_median_us"] = Percentile(frame, 0.5) * 1e6;
  state.counters["frame_p99_us"] = Percentile(frame, 0.99) * 1e6;
  state.counters["binding_median_us"] = Percentile(binding, 0.5) * 1e6;
  state.counters["world_step_median_us"] = Percentile(worldStep, 0.5) * 1e6;
  state.counters["bullet_median_us"] = Percentile(bullet, 0.5) * 1e6;
  state.counters["binding_over_step"] = bindingSum / std::max(1e-12, stepSum);
  state.counters["realtime_factor"] = double(frames) * kDt / std::max(1e-12, wallSum);
  // Triggers and contacts the behaviours heard per 20 s run: the scene really works.
  state.counters["events_per_run"] = eventsLastRun;
}
BENCHMARK(BM_EngineFrameBusConesZones)->Unit(benchmark::kMillisecond)->Iterations(5);

// Mean wall seconds of a frame and of Bullet's step over `frames` frames.
struct Means {
  double frame = 0, bullet = 0;
};
Means RunFrames(Scene& scene, int frames, bool drive) {
  Means m;
  for (int i = 0; i < frames; ++i) {
    double t0 = WallSeconds();
    if (drive)
      scene.Frame(i);
    else {
      scene.clock.Advance(kDt);
      scene.engine.Frame();
    }
    m.frame += WallSeconds() - t0;
    m.bullet += scene.physics.LastProfile().bulletSeconds;
  }
  m.frame /= frames;
  m.bullet /= frames;
  return m;
}

void BM_StaticZonesScaling(benchmark::State& state) {
  Means few, many;
  for (auto _ : state) {
    state.PauseTiming();
    auto small = std::make_unique<Scene>(40);
    auto large = std::make_unique<Scene>(640);
    state.ResumeTiming();
    // Interleaved, so both see the same machine load.
    for (int block = 0; block < 10; ++block) {
      Means a = RunFrames(*small, 120, true);
      Means b = RunFrames(*large, 120, true);
      few.frame += a.frame;
      many.frame += b.frame;
    }
  }
  state.counters["frame_us_40_zones"] = few.frame / double(10 * state.iterations()) * 1e6;
  state.counters["frame_us_640_zones"] = many.frame / double(10 * state.iterations()) * 1e6;
  state.counters["ratio_640_over_40"] = many.frame / std::max(1e-12, few.frame);
}
BENCHMARK(BM_StaticZonesScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConesInLargeTrigger(benchmark::State& state) {
  Means plain, covered;
  for (auto _ : state) {
    state.PauseTiming();
    auto without = std::make_unique<Scene>(0, false);
    auto with = std::make_unique<Scene>(0, true);
    // Three seconds for the cones to settle and fall asleep.
    RunFrames(*without, 180, false);
    RunFrames(*with, 180, false);
    state.ResumeTiming();
    for (int block = 0; block < 10; ++block) {
      Means a = RunFrames(*without, 60, false);
      Means b = RunFrames(*with, 60, false);
      plain.bullet += a.bullet;
      covered.bullet += b.bullet;
      plain.frame += a.frame;
      covered.frame += b.frame;
    }
  }
  state.counters["bullet_ratio_covered_over_plain"] = covered.bullet / std::max(1e-12, plain.bullet);
  state.counters["frame_ratio_covered_over_plain"] = covered.frame / std::max(1e-12, plain.frame);
}
BENCHMARK(BM_ConesInLargeTrigger)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace fs
