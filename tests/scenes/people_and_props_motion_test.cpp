// Drawn motion of people and props: a passenger walks to the bus's door and
// in once the boarding rules say "Walk", swinging legs and arms only while
// moving; a barrier's arm swings up while its gate is open and down after;
// nothing is shown or hidden, and a paused game holds every one of them.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/animator.h"
#include "scenes/people_motion.h"
#include "scenes/prop_motion.h"
#include "support/engine_fixture.h"

namespace {

using fs::testing::EngineFixture;

struct ShowRecorder : fs::EngineObserver {
  int changes = 0;
  void OnActiveChanged(fs::SceneObject, bool) override { ++changes; }
};

fs::Animator* WalkAnimator(fs::SceneObject o) {
  auto* a = o.AddComponent<fs::Animator>();
  a->AddState({"Idle", 0, "", {}});
  a->AddState({"Walk", 0, "", {}});
  a->AddTransition({"Idle", "Walk", "Walk", true});
  return a;
}

TEST(PersonWalk, APassengerWalksToTheDoorAndInSwingingOnlyWhileMoving) {
  EngineFixture f;
  ShowRecorder shows;
  fs::Engine& e = f.engine();
  fs::SceneObject stop = e.CreateObject("PickupPoint");
  stop.SetPosition({10, 0.3f, 20});
  stop.SetEulerAngles({0, 90, 0});  // the bus stands facing +x
  fs::SceneObject person = e.CreateObject("Passenger1", stop);
  person.SetPosition({14, 0, 12});
  fs::SceneObject leg = e.CreateObject("LegL", person);
  fs::SceneObject arm = e.CreateObject("ArmR", person);
  fs::Animator* animator = WalkAnimator(person);
  scenes::WalkToTheBus(person, stop, 2);
  auto* walk = person.GetComponent<scenes::PersonWalk>();
  f.Step(1);
  e.AddObserver(&shows);

  f.Simulate(2.0);
  EXPECT_LT(fs::Distance(person.Position(), {14, 0, 12}), 1e-4f) << "waits until the rules say walk";
  EXPECT_EQ(walk->SwingDegrees(), 0.0f);

  animator->SetBool("Walk", true);
  f.Simulate(walk->startDelaySeconds + 1.0);
  EXPECT_GT(fs::Distance(person.Position(), {14, 0, 12}), 0.5f);
  EXPECT_EQ(walk->SwingDegrees(), 0.0f) << "nothing draws the frames: the limbs are left alone";
  EXPECT_EQ(leg.LocalRotation().x, 0.0f);
  e.SetFramesDrawn(true);
  f.Simulate(0.3);
  EXPECT_NE(walk->SwingDegrees(), 0.0f);
  EXPECT_GT(std::fabs(leg.LocalRotation().x) + std::fabs(arm.LocalRotation().x), 0.01f) << "limbs swing";

  // Paused: stands where it is.
  e.SetTimeScale(0);
  const fs::Vec3 paused = person.Position();
  f.Simulate(1.0);
  EXPECT_LT(fs::Distance(person.Position(), paused), 1e-5f);
  e.SetTimeScale(1);

  // The door is on the bus's kerb side, in the stop's frame; then in.
  const fs::Vec3 inside = stop.Position() + stop.Rotation().Rotate(walk->doorInside);
  f.Simulate(20.0);
  EXPECT_NEAR(person.Position().x, inside.x, 1e-3f);
  EXPECT_NEAR(person.Position().z, inside.z, 1e-3f);
  EXPECT_NEAR(person.Position().y, 0.0f, 1e-4f) << "walks on its own ground";
  EXPECT_LT(std::fabs(walk->SwingDegrees()), 0.5f) << "stands still aboard";
  EXPECT_EQ(shows.changes, 0);
  e.RemoveObserver(&shows);
}

TEST(PersonWalk, TheQueueSetsOffOneAfterAnother) {
  EngineFixture f;
  fs::Engine& e = f.engine();
  fs::SceneObject stop = e.CreateObject("PickupPoint");
  std::vector<fs::SceneObject> queue;
  for (int n = 1; n <= 3; ++n) {
    fs::SceneObject p = e.CreateObject("Passenger", stop);
    p.SetPosition({5, 0, float(n)});
    WalkAnimator(p)->SetBool("Walk", true);
    scenes::WalkToTheBus(p, stop, n);
    queue.push_back(p);
  }
  f.Simulate(0.9);
  EXPECT_NE(queue[0].Position().x, 5.0f);
  EXPECT_NE(queue[1].Position().x, 5.0f);
  EXPECT_EQ(queue[2].Position().x, 5.0f) << "the third waits for the two before";
}

TEST(BarrierSwing, TheArmRisesWhileTheGateIsOpenAndFallsAfter) {
  EngineFixture f;
  fs::Engine& e = f.engine();
  fs::SceneObject barrier = e.CreateObject("Barrier");
  auto* animator = barrier.AddComponent<fs::Animator>();
  animator->AddState({"Closed", 0, "", {}});
  animator->AddState({"Open", 0, "", {}});
  animator->AddTransition({"", "Open", "GateOpen", true});
  animator->AddTransition({"", "Closed", "GateClose", true});
  fs::SceneObject arm = e.CreateObject("Arm", barrier);
  auto* swing = barrier.AddComponent<scenes::BarrierSwing>();
  swing->arm = arm;
  f.Simulate(1.0);
  EXPECT_EQ(swing->AngleDegrees(), 0.0f);
  animator->SetBool("GateOpen", true);
  f.Simulate(0.5);
  EXPECT_GT(swing->AngleDegrees(), 10.0f);
  EXPECT_LT(swing->AngleDegrees(), scenes::BarrierSwing::kOpenDegrees) << "swings, not snaps";
  f.Simulate(2.0);
  EXPECT_EQ(swing->AngleDegrees(), scenes::BarrierSwing::kOpenDegrees);
  // Up about the hinge: the arm's +x now points nearly straight up.
  EXPECT_GT(arm.Rotation().Rotate({1, 0, 0}).y, 0.95f);
  animator->SetBool("GateOpen", false);
  animator->SetBool("GateClose", true);
  f.Simulate(2.0);
  EXPECT_EQ(swing->AngleDegrees(), 0.0f);
}

}  // namespace
