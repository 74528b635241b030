#include <gtest/gtest.h>

#include "level/level_bus.h"
#include "level/level_scene.h"
#include "level/vehicle_link.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_registry.h"

namespace {

using level_test::LevelScene;

// The bus side as the controller sees it: an effect to hide and a save count.
class FakeBus : public fs::Behaviour, public LevelBus {
 public:
  fs::SceneObject effect;
  int saves = 0;
  fs::SceneObject CheckpointEffect() const override { return effect; }
  void SaveGameStatus() override { ++saves; }
};

// Puts a FakeBus with a shown effect "CHKParticle<n>" on every bus.
void AddFakeBuses(fs::Engine& e, LevelScene& scene) {
  int n = 1;
  for (fs::SceneObject bus : scene.buses) {
    auto* fake = bus.AddComponent<FakeBus>();
    fake->effect = e.CreateObject("CHKParticle" + std::to_string(n++));
  }
}

std::vector<bool> Shown(const std::vector<fs::SceneObject>& objects) {
  std::vector<bool> out;
  for (const fs::SceneObject& o : objects) out.push_back(o.ActiveSelf());
  return out;
}

TEST(CheckPoints, AreShownOneAtATimeAndAReportAfterTheLastChangesNothing) {
  LevelScene s(2, 5, 1);
  s.extra = AddFakeBuses;
  s.Load();
  PlayerHandler_VX& h = *s.handler;
  std::vector<fs::SceneObject> expected = h.ParkingThings[4].GetComponent<CheckPointHandling>()->CheckPoints;
  for (fs::SceneObject cp : expected) cp.SetActive(true);  // as the scene may have them

  h.UpdateCheckPoints();  // before SetCheckPoints: nothing counts
  EXPECT_EQ(h.CurrentCheckPointCount, 0);

  h.SetCheckPoints();
  EXPECT_EQ(h.CheckPoints, expected);  // the mode's own level root
  EXPECT_EQ(h.TotalCheckPoints, 3);
  EXPECT_EQ(Shown(h.CheckPoints), (std::vector<bool>{true, false, false}));

  fs::SceneObject effect = s.Find("CHKParticle2");  // of the chosen bus, Bus2
  std::vector<std::vector<bool>> afterEach;
  for (int report = 0; report < 4; ++report) {
    effect.SetActive(true);
    h.UpdateCheckPoints();
    afterEach.push_back(Shown(h.CheckPoints));
    // Hidden again while there were checkpoints left to count.
    EXPECT_EQ(effect.ActiveSelf(), report == 3) << report;
  }
  EXPECT_EQ(afterEach, (std::vector<std::vector<bool>>{
                           {false, true, false}, {false, false, true}, {false, false, false}, {false, false, false}}));
  EXPECT_EQ(h.CurrentCheckPointCount, 3);
  EXPECT_TRUE(s.Find("CHKParticle1").ActiveSelf());  // the other bus's effect is untouched
}

TEST(CheckPoints, OneCheckPointIsShownThenHiddenAndNoneLeavesTheLevelQuiet) {
  {
    LevelScene s(1, 3);
    s.checkPointsPerLevel = 1;
    s.Load();
    s.handler->SetCheckPoints();
    ASSERT_EQ(s.handler->TotalCheckPoints, 1);
    EXPECT_TRUE(s.handler->CheckPoints[0].ActiveSelf());
    s.handler->UpdateCheckPoints();
    EXPECT_FALSE(s.handler->CheckPoints[0].ActiveSelf());
    EXPECT_EQ(s.handler->CurrentCheckPointCount, 1);
  }
  {
    // A level root with no checkpoints, and one with no checkpoint list at all.
    LevelScene s(3, 4);
    s.checkPointsPerLevel = 0;
    s.Load();
    s.handler->SetCheckPoints();
    EXPECT_EQ(s.handler->TotalCheckPoints, 0);
    EXPECT_TRUE(s.handler->CheckPoints.empty());
    s.handler->UpdateCheckPoints();
    EXPECT_EQ(s.handler->CurrentCheckPointCount, 0);
    s.handler->ImpossibleThings.clear();
    s.handler->SetCheckPoints();
    EXPECT_EQ(s.handler->TotalCheckPoints, 0);
  }
}

TEST(CheckPoints, TheVehiclePackagesCurrentVehicleNamesTheBusWhoseEffectIsHidden) {
  fs::RecordingVehicle first, second;
  fs::VehicleRegistry registry;
  LevelScene s(1, 3, 0);  // the save says Bus1...
  s.engine().SetService(&registry);
  s.extra = [&](fs::Engine& e, LevelScene& scene) {
    AddFakeBuses(e, scene);
    scene.buses[0].AddComponent<VehicleLink>()->handle = registry.Add(first);
    scene.buses[1].AddComponent<VehicleLink>()->handle = registry.Add(second);
    registry.SetCurrent(scene.buses[1].GetComponent<VehicleLink>()->handle);  // ...the package drives Bus2
  };
  s.Load();
  s.handler->SetCheckPoints();
  s.handler->UpdateCheckPoints();
  EXPECT_TRUE(s.Find("CHKParticle1").ActiveSelf());
  EXPECT_FALSE(s.Find("CHKParticle2").ActiveSelf());
  EXPECT_EQ(LinkedVehicle(s.buses[0]), &first);
  EXPECT_EQ(CurrentPlayerBus(s.handler->AllVehicle_VX), s.buses[1]);
}

}  // namespace
