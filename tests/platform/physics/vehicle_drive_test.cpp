// The vehicle as the game holds it: registered as the player's, driven by the shared
// controls, its engine and fuel obeyed, its wheels drawn where they are.

#include <gtest/gtest.h>

#include "engine_scene.h"

namespace fs::test {
namespace {

// Destroying the current vehicle leaves the registry with no current one, even though a second bus
// is still there: it is not promoted.
TEST(VehicleDriveTest, FirstVehicleBecomesThePlayersAndLeavesTheRegistryWhenDestroyed) {
  EngineScene s;
  SceneObject bus1 = s.MakeBus({0, 0.3f, 0}, "Bus1");
  SceneObject bus2 = s.MakeBus({10, 0.3f, 0}, "Bus2");
  s.Step();
  auto* drive1 = bus1.GetComponent<VehicleDrive>();
  auto* drive2 = bus2.GetComponent<VehicleDrive>();
  EXPECT_EQ(s.registry.Current(), static_cast<Vehicle*>(drive1));
  EXPECT_EQ(s.registry.Get(drive2->Handle()), static_cast<Vehicle*>(drive2));
  EXPECT_TRUE(drive1->IsPlayerVehicle());
  EXPECT_FALSE(drive2->IsPlayerVehicle());
  // Copied while the component is alive, since drive1 must not be used after the destroy; the old
  // handle must then look up to null.
  VehicleHandle h1 = drive1->Handle();
  bus1.Destroy();
  s.Step();
  EXPECT_EQ(s.registry.Get(h1), nullptr);
  EXPECT_EQ(s.registry.Current(), nullptr);
}

TEST(VehicleDriveTest, OnlyThePlayersVehicleObeysTheControlsOthersTheirOwnInput) {
  EngineScene s;
  SceneObject player = s.MakeBus({0, 0.3f, 0}, "Bus1");
  SceneObject other = s.MakeBus({10, 0.3f, 0}, "Bus2");
  // Given no input of its own, so any leak of the player's throttle would show as movement away
  // from z = 0.
  SceneObject parked = s.MakeBus({-10, 0.3f, 0}, "Bus3");
  s.Step();
  other.GetComponent<VehicleDrive>()->SetInput(EngineScene::Throttle(-1));
  s.controls.SetProgrammaticInput(EngineScene::Throttle(1));
  s.Step(180);
  EXPECT_GT(player.Position().z, 3.0f);
  EXPECT_GT(player.GetComponent<VehicleDrive>()->SpeedMps(), 1.0f);
  EXPECT_LT(other.Position().z, -1.0f) << "reversing on its own input";
  EXPECT_NEAR(parked.Position().z, 0.0f, 0.05f);
}

TEST(VehicleDriveTest, StoppedEngineOrNoFuelGivesNoDriveUntilRestarted) {
  struct Case {
    const char* name;
    bool engineOn;
    float fuel;
    bool moves;
  };
  const Case cases[] = {
      {"running, full", true, 1.0f, true},
      {"engine stopped", false, 1.0f, false},
      {"no fuel", true, 0.0f, false},
      {"stopped and empty", false, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so neither speed nor engine state carries over.
    EngineScene s;
    SceneObject bus = s.MakeBus();
    auto* drive = bus.GetComponent<VehicleDrive>();
    // Set before Start: held and applied when the vehicle is built.
    if (!c.engineOn) drive->StopEngine();
    drive->SetFuelInput(c.fuel);
    s.controls.SetProgrammaticInput(EngineScene::Throttle(1));
    s.Step(120);
    EXPECT_EQ(drive->EngineRunning(), c.engineOn);
    // Compares two truths: the bus passes 1 m exactly when the case says it moves.
    EXPECT_EQ(bus.Position().z > 1.0f, c.moves) << bus.Position().z;
    // Engine and fuel are both restored because either alone stops the drive, as in the last case.
    // The throttle set earlier still applies.
    drive->StartEngine();
    drive->SetFuelInput(1);
    // Measured from here because the running bus is already past 1 m and must gain another.
    const float before = bus.Position().z;
    s.Step(120);
    EXPECT_GT(bus.Position().z, before + 1.0f) << "restarted";
  }
}

TEST(VehicleDriveTest, WheelObjectsArePlacedOnTheWheels) {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  // Only the name and the parent tie these objects to the vehicle; the test never hands them to
  // it.
  SceneObject front = s.e().CreateObject("Wheel0", bus);
  SceneObject rear = s.e().CreateObject("Wheel3", bus);
  // Steering as well as throttle, so the wheels are checked on a bus that has turned and not just
  // rolled straight ahead.
  s.controls.SetProgrammaticInput(EngineScene::Throttle(1, -1));
  s.Step(90);
  auto* drive = bus.GetComponent<VehicleDrive>();
  ASSERT_EQ(drive->WheelCount(), 4);
  Pose w0 = drive->WheelPose(0);
  Pose w3 = drive->WheelPose(3);
  EXPECT_NEAR(Length(front.Position() - w0.position), 0.0f, 1e-3f);
  EXPECT_NEAR(Length(rear.Position() - w3.position), 0.0f, 1e-3f);
  // The front wheel sits ahead of the rear one and near the road.
  Vec3 local = bus.Rotation().Conjugate().Rotate(front.Position() - rear.Position());
  // The offset was turned back into the bus's own frame, so z is the distance between the axles
  // whatever way the bus now faces.
  EXPECT_NEAR(local.z, 7.2f, 0.1f);
  EXPECT_NEAR(w0.position.y, 0.5f, 0.1f);
}

TEST(VehicleDriveTest, WithoutThePhysicsSystemItStaysQuietAndSaysSo) {
  struct LogSink : EngineObserver {
    // Stored as strings because a view need not outlive the call.
    void OnLog(std::string_view m) override { lines.emplace_back(m); }
    std::vector<std::string> lines;
  } sink;
  // A plain engine without the physics binding. Declared after the sink, it is destroyed first, so
  // the sink outlives the engine that holds its address.
  fs::testing::EngineFixture f;
  f.engine().AddObserver(&sink);
  SceneObject bus = f.engine().CreateObject("Bus1");
  bus.AddComponent<PhysicsBody>();
  auto* drive = bus.AddComponent<VehicleDrive>();
  f.Step(10);
  EXPECT_EQ(drive->Controller(), nullptr);
  EXPECT_EQ(drive->SpeedMps(), 0.0f);
  // One line after ten steps: the complaint is made once, not on each step. An ASSERT, because the
  // next check indexes the first line.
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_NE(sink.lines[0].find("no PhysicsSystem"), std::string::npos);
  f.engine().RemoveObserver(&sink);
}

}  // namespace
}  // namespace fs::test
