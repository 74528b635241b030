/*
 * Drives an animal trigger zone through a hand-built scene, by sending trigger events straight to
 * the engine and stepping simulated time. Each test builds its own scene, sends a collider in,
 * then checks what is visible just before and just after the five-second mark.
 */
#include "world/sound_animal_vx.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "support/engine_fixture.h"

namespace {

using fs::testing::EngineFixture;

struct AnimalScene {
  EngineFixture f;
  fs::SceneObject bear, sound;
  fs::Collider* zone = nullptr;
  fs::Collider* bus = nullptr;
  fs::Collider* car = nullptr;

  AnimalScene() {
    fs::Engine& e = f.engine();
    fs::SceneObject animal = e.CreateObject("Animal");
    zone = animal.AddComponent<fs::Collider>();
    zone->isTrigger = true;
    bear = e.CreateObject("Bear");
    sound = e.CreateObject("sound");
    // Both start hidden, so finding either one active later shows that the trigger did it.
    bear.SetActive(false);
    sound.SetActive(false);
    auto* behaviour = animal.AddComponent<SoundAnimal_VX>();
    behaviour->Bear = bear;
    behaviour->sound = sound;

    fs::SceneObject busObject = e.CreateObject("Bus1");
    // The car below keeps its default tag, which is what sets the two colliders apart.
    busObject.SetTag("Player");
    bus = busObject.AddComponent<fs::Collider>();
    car = e.CreateObject("Car").AddComponent<fs::Collider>();
    f.Step();
  }
  void Enter(fs::Collider& who) { f.engine().DispatchTrigger(true, *zone, who); }
};

TEST(SoundAnimal, BusShowsAnimalAndSoundOnceAndTheSoundGoesAfterFiveSeconds) {
  AnimalScene s;
  s.Enter(*s.bus);
  EXPECT_TRUE(s.bear.ActiveSelf());
  EXPECT_TRUE(s.sound.ActiveSelf());
  // The trigger switches itself off, so the physics reports it no more.
  EXPECT_FALSE(s.zone->Enabled());
  s.f.Simulate(4.9);
  EXPECT_TRUE(s.sound.ActiveSelf());
  // 4.9 + 0.2 = 5.1 s, so the two checks bracket the five-second hide.
  s.f.Simulate(0.2);
  EXPECT_FALSE(s.sound.ActiveSelf());
  EXPECT_TRUE(s.bear.ActiveSelf());
}

TEST(SoundAnimal, OtherCollidersShowNothingButStillHideTheSoundLater) {
  AnimalScene s;
  // Without this the sound would already be hidden, and the last check on it would prove nothing.
  s.sound.SetActive(true);  // shown by an earlier pass of the bus
  s.Enter(*s.car);
  EXPECT_FALSE(s.bear.ActiveSelf());
  EXPECT_TRUE(s.zone->Enabled());
  s.f.Simulate(4.9);
  EXPECT_TRUE(s.sound.ActiveSelf());
  s.f.Simulate(0.2);
  EXPECT_FALSE(s.sound.ActiveSelf());
  EXPECT_FALSE(s.bear.ActiveSelf());
}

TEST(SoundAnimal, TheHideWaitsOnGameTime) {
  AnimalScene s;
  s.Enter(*s.bus);
  s.f.engine().SetTimeScale(0);
  // Ten seconds is twice the delay, so a hide counted in real time would show up here.
  s.f.Simulate(10);
  EXPECT_TRUE(s.sound.ActiveSelf());
  s.f.engine().SetTimeScale(1);
  s.f.Simulate(5.1);
  EXPECT_FALSE(s.sound.ActiveSelf());
}

}  // namespace
