// The physics binding seen from the game: behaviours on scene objects hear triggers and
// contacts raised by Bullet, and code-moved, kinematic, hidden and destroyed objects
// behave as the level rules expect.

#include <gtest/gtest.h>

#include <cmath>

#include "engine_scene.h"

namespace fs::test {
namespace {

TEST(PhysicsSystemTest, BusDrivenThroughZoneEntersOnceAndExitsOnce) {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  s.Record(bus);
  s.Record(s.MakeZone("CP1", {0, 2, 20}));
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 35; });
  ASSERT_GT(bus.Position().z, 35) << "the bus never got past the zone";
  s.DriveUntil(EngineScene::Throttle(0), [] { return false; }, 1);
  // Both sides hear of it, in order, once.
  EXPECT_EQ(s.log, (std::vector<std::string>{"CP1 enter Bus1", "Bus1 enter CP1", "CP1 exit Bus1", "Bus1 exit CP1"}));
}

TEST(PhysicsSystemTest, HiddenZoneIsNotEnteredAndShownAgainItIs) {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  s.Record(bus);
  SceneObject hidden = s.MakeZone("CP1", {0, 2, 20});
  SceneObject later = s.MakeZone("CP2", {0, 2, 45});
  hidden.SetActive(false);
  later.SetActive(false);
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 30; });
  ASSERT_GT(bus.Position().z, 30);
  later.SetActive(true);
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 48; });
  EXPECT_EQ(s.Count("Bus1 enter CP1"), 0);
  EXPECT_EQ(s.Count("Bus1 enter CP2"), 1);
}

TEST(PhysicsSystemTest, ZoneHiddenByAnEarlierHandlerOfTheSameStepIsNotEntered) {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  // Two zones in the same place: the bus enters both in one step.
  SceneObject first = s.MakeZone("CP1", {0, 2, 20});
  SceneObject second = s.MakeZone("CP2", {0, 2, 20});
  s.Record(bus);
  s.Record(first)->onEnter = [&](Collider&) { second.SetActive(false); };
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 24; });
  EXPECT_EQ(s.Count("CP1 enter Bus1"), 1);
  EXPECT_EQ(s.Count("Bus1 enter CP2"), 0);
}

TEST(PhysicsSystemTest, DestroyedZoneWithTheBusInsideRaisesNothingLater) {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  s.Record(bus);
  SceneObject zone = s.MakeZone("CP1", {0, 2, 20}, {8, 4, 30});
  s.DriveUntil(EngineScene::Throttle(1), [&] { return s.Count("Bus1 enter CP1") > 0; });
  ASSERT_EQ(s.log, std::vector<std::string>{"Bus1 enter CP1"});
  zone.Destroy();
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 45; });
  ASSERT_GT(bus.Position().z, 45);
  EXPECT_EQ(s.log, std::vector<std::string>{"Bus1 enter CP1"});
  EXPECT_EQ(s.physics.ColliderCount(), 2u);  // ground and bus
}

TEST(PhysicsSystemTest, EachConeHitRaisesOneCollisionOnTheBus) {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  s.Record(bus);
  const char* names[] = {"Cone1", "Cone2", "Cone3", "Cone4", "Cone5"};
  for (int i = 0; i < 5; ++i) s.MakeCone(names[i], {-0.9f + 0.45f * float(i), 0, 12.0f + 6.0f * float(i)});
  // The first is shoved along in front of the bumper the whole way: still one touch.
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 50; });
  ASSERT_GT(bus.Position().z, 50);
  for (const char* name : names) EXPECT_EQ(s.Count(std::string("Bus1 hit ") + name), 1) << name;
  EXPECT_EQ(s.CountStarting("Bus1 hit"), 5);
  auto* recorder = bus.GetComponent<Recorder>();
  for (float v : recorder->speeds) EXPECT_GT(v, 1.0f);
}

// The binding keeps the entries of destroyed components for the next ones: what
// it knew of the old component (a collider it could not build, a body's state) must
// not carry over to the new.
TEST(PhysicsSystemTest, ComponentsAddedAfterOthersWereDestroyedAreTakenInAfresh) {
  EngineScene s;
  SceneObject bad = s.e().CreateObject("Bad");
  auto* mesh = bad.AddComponent<Collider>();
  mesh->shape = ColliderShape::Mesh;
  auto data = std::make_shared<ColliderMesh>();
  data->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  data->indices = {0, 1, 9};  // out of range: unusable
  mesh->mesh = data;
  mesh->MarkChanged();
  SceneObject oldCone = s.MakeCone("Cone1", {3, 2, 0});
  s.Step(90);
  ASSERT_NEAR(oldCone.Position().y, 0.0f, 0.02f);
  oldCone.Destroy();
  bad.Destroy();
  s.Step();

  // Each added on its own, so it takes the entry the last destroyed one left.
  SceneObject shelf = s.e().CreateObject("Shelf");
  shelf.SetPosition({0, 1.5f, 0});
  Collider* shelfBox = EngineScene::Box(shelf, {2, 1, 2});
  s.Step();
  SceneObject cone = s.e().CreateObject("Cone2");
  cone.SetPosition({0, 4, 0});
  cone.AddComponent<PhysicsBody>()->mass = 3;
  s.Step();
  EngineScene::Box(cone, {0.4f, 0.7f, 0.4f}, {0, 0.35f, 0});
  s.Step(120);
  EXPECT_NEAR(cone.Position().y, 2.0f, 0.03f) << "the new cone rests on the new shelf";
  EXPECT_EQ(s.physics.ComponentOf(s.physics.ColliderOf(*shelfBox)), shelfBox);
  EXPECT_EQ(s.physics.ColliderCount(), 3u);  // ground, shelf, cone
  EXPECT_EQ(s.physics.BodyCount(), 1u);
}

TEST(PhysicsSystemTest, KinematicFrozenBusHoldsStillGoesWhereCodePutsItAndStillRaisesTriggers) {
  EngineScene s;
  SceneObject bus = s.MakeBus({0, 3, 0});  // in the air: gravity would pull it down
  s.Record(bus);
  s.MakeZone("GoS", {0, 4, 20}, {8, 4, 2}, "Finish");
  auto* body = bus.GetComponent<PhysicsBody>();
  body->SetKinematic(true);
  body->SetConstraints(kFreezeAll);
  // Full throttle: the vehicle must not fight the code that holds it.
  s.controls.SetProgrammaticInput(EngineScene::Throttle(1, 1));
  s.Step(60);
  EXPECT_FLOAT_EQ(bus.Position().y, 3.0f);
  EXPECT_FLOAT_EQ(bus.Position().z, 0.0f);
  for (int i = 1; i <= 120; ++i) {
    bus.SetPosition({0, 3, 0.3f * float(i)});
    s.Step();
    ASSERT_FLOAT_EQ(bus.Position().z, 0.3f * float(i));
    ASSERT_FLOAT_EQ(bus.Position().y, 3.0f);
  }
  EXPECT_EQ(s.log, (std::vector<std::string>{"Bus1 enter GoS", "Bus1 exit GoS"}));
  EXPECT_EQ(body->Velocity().y, 0.0f);
  // Handed back to the simulation it falls onto its wheels again.
  s.controls.ClearProgrammaticInput();
  body->SetKinematic(false);
  body->SetConstraints(0);
  s.Step(120);
  EXPECT_LT(bus.Position().y, 1.0f);
}

TEST(PhysicsSystemTest, SimulatedBodiesFallAreTeleportedByCodeAndTakeVelocityRequests) {
  EngineScene s;
  SceneObject cone = s.MakeCone("Cone1", {0, 2, 0});
  auto* body = cone.GetComponent<PhysicsBody>();
  s.Step(90);
  EXPECT_NEAR(cone.Position().y, 0.0f, 0.02f) << "rests on the ground";
  cone.SetPosition({5, 0.5f, 5});
  s.Step();
  EXPECT_NEAR(cone.Position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(cone.Position().z, 5.0f, 1e-3f);
  EXPECT_LT(cone.Position().y, 0.5f);
  s.Step(60);
  body->SetVelocity({0, 6, 0});
  s.Step();
  EXPECT_GT(cone.Position().y, 0.05f);
  EXPECT_GT(body->Velocity().y, 5.0f);
  // A body without gravity stays in the air.
  body->SetUseGravity(false);
  cone.SetPosition({0, 4, 0});
  s.Step(60);
  EXPECT_NEAR(cone.Position().y, 4.0f + 5.8f, 0.5f);  // still coasting upwards
}

TEST(PhysicsSystemTest, HiddenBodyHoldsStillAndIsOutOfContacts) {
  EngineScene s;
  SceneObject cone = s.MakeCone("Cone1", {0, 3, 0});
  s.Step();
  cone.SetActive(false);
  s.Step(60);
  EXPECT_NEAR(cone.Position().y, 3.0f, 0.01f);
  cone.SetActive(true);
  s.Step(90);
  EXPECT_NEAR(cone.Position().y, 0.0f, 0.02f);
}

TEST(PhysicsSystemTest, ColliderSizeFollowsTheObjectScale) {
  EngineScene s;
  SceneObject crate = s.e().CreateObject("Crate");
  crate.SetPosition({0, 5, 0});
  crate.SetLocalScale({2, 2, 2});
  crate.AddComponent<PhysicsBody>();
  EngineScene::Box(crate, {1, 1, 1});
  s.Step(120);
  EXPECT_NEAR(crate.Position().y, 1.0f, 0.02f) << "a 2 m crate rests with its centre 1 m up";
}

TEST(PhysicsSystemTest, RayCasterHitsTheObjectAndPassesIgnoredHiddenAndTriggers) {
  EngineScene s;
  SceneObject wall = s.e().CreateObject("Wall");
  wall.SetPosition({0, 1, 10});
  EngineScene::Box(wall, {4, 2, 1});
  SceneObject glass = s.e().CreateObject("Glass");
  glass.SetPosition({0, 1, 5});
  glass.SetLayer(kIgnoreRaycastLayer);
  EngineScene::Box(glass, {4, 2, 0.2f});
  SceneObject crate = s.e().CreateObject("Crate");
  crate.SetPosition({0, 1, 3});
  EngineScene::Box(crate, {1, 1, 1});
  // A collider on a child of a body answers with the body's object.
  SceneObject cart = s.e().CreateObject("Cart");
  cart.SetPosition({10, 0.5f, 0});
  cart.AddComponent<PhysicsBody>()->SetKinematic(true);
  SceneObject side = s.e().CreateObject("Side", cart);
  EngineScene::Box(side, {1, 1, 1});
  s.Step();
  auto* rays = s.e().Service<RayCaster>();
  ASSERT_NE(rays, nullptr);

  crate.SetActive(false);  // hidden after the step: still in the world, passed through
  auto hit = rays->Cast({0, 1, 0}, {0, 0, 2}, kInfiniteRayDistance, kDefaultRaycastLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, wall);
  EXPECT_EQ(hit->collider, wall.GetComponent<Collider>());
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

  hit = rays->Cast({0, 1, 0}, {0, 0, 1}, kInfiniteRayDistance, ~0u);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, glass);
  EXPECT_FALSE(rays->Cast({0, 1, 0}, {0, 0, 1}, 9.0f, kDefaultRaycastLayers)) << "short of the wall";

  hit = rays->Cast({10, 5, 0}, {0, -1, 0}, 10.0f, kDefaultRaycastLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, cart);
  EXPECT_EQ(hit->collider, side.GetComponent<Collider>());
}

// The system hears of changes instead of looking at every object each step, so each
// way an object at rest can change must reach it.
TEST(PhysicsSystemTest, ObjectsAtRestAreFollowedWhenCodeChangesThem) {
  EngineScene s;
  auto* rays = s.e().Service<RayCaster>();
  // A static wall on a child of a parent that code moves later.
  SceneObject row = s.e().CreateObject("Row");
  SceneObject wall = s.e().CreateObject("Wall", row);
  wall.SetPosition({0, 1, 10});
  EngineScene::Box(wall, {4, 2, 1});
  SceneObject cone = s.MakeCone("Cone1", {0, 0, 0});
  s.Record(cone);
  SceneObject zone = s.MakeZone("CP1", {20, 1, 0});
  s.Step(240);  // long enough for the cone to fall asleep

  row.SetPosition({0, 0, 5});
  s.Step();
  auto hit = rays->Cast({0, 1, 0}, {0, 0, 1}, kInfiniteRayDistance, kDefaultRaycastLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, wall);
  EXPECT_NEAR(hit->distance, 14.5f, 1e-3f) << "the wall moved with its parent";

  wall.SetLayer(kIgnoreRaycastLayer);
  s.Step();
  EXPECT_FALSE(rays->Cast({0, 1, 0}, {0, 0, 1}, 20.0f, kDefaultRaycastLayers)) << "the layer change counts";

  zone.SetPosition({0, 1, 0});
  s.Step(2);
  EXPECT_EQ(s.Count("Cone1 enter CP1"), 1) << "a zone moved onto a resting cone is entered";

  // Gravity off and a push upwards on the resting cone: it coasts up.
  auto* body = cone.GetComponent<PhysicsBody>();
  body->SetUseGravity(false);
  body->SetVelocity({0, 2, 0});
  s.Step(30);
  EXPECT_NEAR(cone.Position().y, 1.0f, 0.05f);
  EXPECT_NEAR(body->Velocity().y, 2.0f, 1e-3f);
}

TEST(PhysicsSystemTest, SleepingBodiesAreNotWrittenBackAndWakeWhenHit) {
  EngineScene s;
  SceneObject cone = s.MakeCone("Cone1", {0, 0, 8});
  s.Step(240);
  const uint64_t restingPose = cone.PoseVersion();
  const Vec3 restingAt = cone.Position();
  s.Step(30);
  EXPECT_EQ(cone.PoseVersion(), restingPose) << "a sleeping cone's object is left alone";
  EXPECT_EQ(cone.GetComponent<PhysicsBody>()->Velocity(), Vec3{});
  // The bus drives into it: it wakes and is moved again.
  s.MakeBus();
  s.DriveUntil(EngineScene::Throttle(1), [&] { return cone.Position().z > restingAt.z + 1; }, 10);
  EXPECT_GT(cone.Position().z, restingAt.z + 1);
}

TEST(PhysicsSystemTest, CollidersUnderAHiddenParentJoinWhenItIsShownOrTheyMoveOut) {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  s.Record(bus);
  SceneObject hiddenRoot = s.e().CreateObject("Hidden");
  hiddenRoot.SetActive(false);
  SceneObject first = s.MakeZone("CP1", {0, 2, 15});
  first.SetParent(hiddenRoot);
  SceneObject second = s.MakeZone("CP2", {0, 2, 30});
  second.SetParent(hiddenRoot);
  s.Step();
  const size_t known = s.physics.ColliderCount();
  // Out from under the hidden parent (no SetActive), and the parent shown later.
  first.SetParent({});
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 20; });
  EXPECT_EQ(s.physics.ColliderCount(), known + 1);
  hiddenRoot.SetActive(true);
  s.DriveUntil(EngineScene::Throttle(1), [&] { return bus.Position().z > 33; });
  EXPECT_EQ(s.Count("Bus1 enter CP1"), 1);
  EXPECT_EQ(s.Count("Bus1 enter CP2"), 1);
}

// The whole run, through the engine: a bus weaving through cones.
struct RunResult {
  Vec3 bus, cone;
  Quat busRotation;
  std::vector<std::string> log;
};

RunResult WeaveRun() {
  EngineScene s;
  SceneObject bus = s.MakeBus();
  s.Record(bus);
  SceneObject cone = s.MakeCone("Cone1", {0.5f, 0, 15});
  s.MakeCone("Cone2", {-1.5f, 0, 25});
  s.MakeZone("CP1", {0, 2, 30});
  for (int i = 0; i < 360; ++i) {
    s.controls.SetProgrammaticInput(EngineScene::Throttle(1, std::sin(float(i) * 0.03f)));
    s.Step();
  }
  return {bus.Position(), cone.Position(), bus.Rotation(), s.log};
}

TEST(PhysicsSystemTest, SameInputsGiveTheSamePositionsOnTwoRuns) {
  RunResult a = WeaveRun();
  RunResult b = WeaveRun();
  EXPECT_GT(Length(a.bus), 20.0f) << "the bus went somewhere";
  EXPECT_EQ(a.bus, b.bus);
  EXPECT_EQ(a.cone, b.cone);
  EXPECT_TRUE(a.busRotation == b.busRotation);
  EXPECT_EQ(a.log, b.log);
}

}  // namespace
}  // namespace fs::test
