// The bus's drawn motion: doors open while it is held at the stop and shut
// after, the body leans out of a turn and dips under braking, dust rises at
// speed only; none of it shows or hides an object, and a paused game holds it.

#include "world/bus_motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/prefs/memory_prefs_store.h"
#include "support/engine_fixture.h"
#include "world/player_vx.h"

namespace {

using fs::testing::EngineFixture;

// Counts the objects shown or hidden after the fixture is built.
struct ShowRecorder : fs::EngineObserver {
  int changes = 0;
  void OnActiveChanged(fs::SceneObject, bool) override { ++changes; }
};

struct MovingBus {
  fs::MemoryPrefsStore prefs;
  EngineFixture f;
  ShowRecorder shows;
  fs::SceneObject world, bus, model, leaf;
  Player_VX* rules = nullptr;
  world::BusDoors* doors = nullptr;
  world::BodySway* sway = nullptr;
  world::DustTrail* dust = nullptr;

  MovingBus() {
    fs::Engine& e = f.engine();
    e.SetPrefs(&prefs);
    e.SetFramesDrawn(true);  // all three move only what is drawn
    world = e.CreateObject("World");
    bus = e.CreateObject("Bus1", world);
    model = e.CreateObject("Model", bus);
    leaf = e.CreateObject("Door1LeafFront", model);
    leaf.SetLocalPosition({1.28f, 1.5f, 4.0f});
    rules = bus.AddComponent<Player_VX>();
    doors = bus.AddComponent<world::BusDoors>();
    doors->leaves.push_back({leaf, {1.28f, 1.5f, 4.0f}, {1.34f, 1.5f, 4.5f}});
    sway = bus.AddComponent<world::BodySway>();
    sway->model = model;
    dust = bus.AddComponent<world::DustTrail>();
    f.Step(1);
    e.AddObserver(&shows);
  }
  ~MovingBus() { f.engine().RemoveObserver(&shows); }

  // Drives `frames` frames at `speedMps` along the bus's heading, turning
  // `yawDegPerS` (positive: towards +x).
  void Drive(int frames, float speedMps, float yawDegPerS = 0) {
    const float dt = float(f.FrameSeconds());
    for (int i = 0; i < frames; ++i) {
      const fs::Quat turn = bus.Rotation() * fs::Quat::Euler({0, yawDegPerS * dt, 0});
      bus.SetRotation(turn);
      bus.SetPosition(bus.Position() + turn.Rotate(fs::Vec3::Forward()) * (speedMps * dt));
      f.Step(1);
    }
  }
};

TEST(BusMotion, DoorsOpenWhileTheBusIsHeldAtTheStopAndShutAfter) {
  MovingBus t;
  t.f.Step(10);
  EXPECT_EQ(t.doors->Openness(), 0.0f);
  t.rules->isPassengerPickup = true;
  t.f.Simulate(world::BusDoors::kSecondsToOpen / 2);
  EXPECT_GT(t.doors->Openness(), 0.3f);
  EXPECT_LT(t.doors->Openness(), 0.7f) << "the doors swing open over time, not at once";
  t.f.Simulate(world::BusDoors::kSecondsToOpen);
  EXPECT_EQ(t.doors->Openness(), 1.0f);
  EXPECT_NEAR(t.leaf.LocalPosition().z, 4.5f, 1e-4f);
  // Paused: the doors hold where they are.
  t.rules->isPassengerPickup = false;
  t.f.engine().SetTimeScale(0);
  t.f.Simulate(1.0);
  EXPECT_EQ(t.doors->Openness(), 1.0f);
  t.f.engine().SetTimeScale(1);
  t.f.Simulate(world::BusDoors::kSecondsToOpen + 0.1);
  EXPECT_EQ(t.doors->Openness(), 0.0f);
  EXPECT_NEAR(t.leaf.LocalPosition().z, 4.0f, 1e-4f);
  EXPECT_EQ(t.shows.changes, 0);
}

TEST(BusMotion, TheBodyLeansOutOfATurnAndDipsUnderBraking) {
  MovingBus t;
  t.Drive(240, 10.0f);
  EXPECT_NEAR(t.sway->RollDegrees(), 0.0f, 0.05f) << "straight at a steady speed: upright";
  EXPECT_NEAR(t.sway->PitchDegrees(), 0.0f, 0.05f);
  // A turn towards +x at 10 m/s, 30 degrees a second: the body leans out of
  // it (positive roll lifts its +x side), within its limit.
  t.Drive(90, 10.0f, 30.0f);
  EXPECT_GT(t.sway->RollDegrees(), 1.0f);
  EXPECT_LE(t.sway->RollDegrees(), world::BodySway::kMaxRollDegrees + 1e-4f);
  t.Drive(120, 10.0f, -30.0f);
  EXPECT_LT(t.sway->RollDegrees(), -1.0f) << "a turn the other way leans the other way";
  // Braking from 10 to 0 m/s over a second dips the nose (positive pitch).
  t.Drive(60, 10.0f);
  for (int i = 0; i < 30; ++i) t.Drive(1, 10.0f - float(i) * 0.33f);
  EXPECT_GT(t.sway->PitchDegrees(), 0.5f);
  EXPECT_LE(t.sway->PitchDegrees(), world::BodySway::kMaxPitchDegrees + 1e-4f);
  // The lean is the model's, never the bus's (its collider and camera).
  const fs::Quat lean = t.model.LocalRotation();
  EXPECT_GT(std::fabs(lean.x) + std::fabs(lean.z), 0.001f);
  // Put somewhere else at once (a start pose): no jolt.
  t.bus.SetPosition(t.bus.Position() + fs::Vec3{300, 0, 0});
  t.f.Step(1);
  EXPECT_LE(std::fabs(t.sway->PitchDegrees()), world::BodySway::kMaxPitchDegrees + 1e-4f);
  EXPECT_EQ(t.shows.changes, 0);
}

TEST(BusMotion, DustRisesAtSpeedOnlyAndFades) {
  MovingBus t;
  t.Drive(60, 3.0f);
  EXPECT_EQ(t.dust->Visible(), 0) << "no dust at a crawl";
  t.Drive(30, 15.0f);
  EXPECT_GT(t.dust->Visible(), 3);
  t.Drive(120, 0.0f);
  EXPECT_EQ(t.dust->Visible(), 0) << "the puffs fade once the bus stops";
  EXPECT_EQ(t.shows.changes, 0);
}

}  // namespace
