/*
 * Checks how bodies and colliders in the physics world move, rest, sleep and die. Most tests build
 * a small scene on the fixture's ground, whose top is at y = 0, step it a fixed number of times
 * and compare poses with values worked out from sizes and speeds. Exact comparisons mark values
 * the solver must not touch at all; tolerances mark values it settles or computes. The determinism
 * test stands apart: it builds its own worlds and compares two runs bit by bit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "physics_fixture.h"

namespace fs::test {
namespace {

using BodyTest = PhysicsFixture;

TEST_F(BodyTest, KinematicFrozenBodyFollowsCodeAgainstGravityAndPushes) {
  Made bus = MakeBox({0, 2, 0}, {1, 1, 3}, 10000, /*kinematic=*/true);
  world.SetFrozenAxes(bus.body, freeze::kAll);
  Made ram = MakeBox({6, 2, 0}, {0.5f, 0.5f, 0.5f}, 500);
  // After 120 steps of 0.02 the bus must be at z = 2.4. The ram's velocity is set again before
  // each step, because the collision would otherwise use it up.
  Simulate(120, [&](int i) {
    world.SetVelocity(ram.body, {-8, 0, 0});  // keeps shoving into the bus
    world.MoveKinematic(bus.body, At({0, 2, 0.02f * float(i + 1)}));
  });
  Pose p = world.GetBodyPose(bus.body);
  EXPECT_EQ(p.position.x, 0.0f);
  EXPECT_EQ(p.position.y, 2.0f);
  EXPECT_NEAR(p.position.z, 2.4f, 1e-4f);
  EXPECT_EQ(p.rotation, Quat::Identity());
  // The half widths are 1 and 0.5, so the ram is stopped with its centre near x = 1.5; below 2 it
  // has covered the gap from x = 6.
  EXPECT_LT(world.GetBodyPose(ram.body).position.x, 2.0f) << "the ram did reach the bus";
}

TEST_F(BodyTest, KinematicMovePushesSimulatedBodiesButTeleportDoesNot) {
  Made pusher = MakeBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1, true);
  Made box = MakeBox({1.6f, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  // The pusher covers 2 m in 60 steps, which puts its front face at 2.5 and a pushed box near x =
  // 3. An untouched box would still be at 1.6.
  Simulate(60, [&](int i) { world.MoveKinematic(pusher.body, At({2.0f * kDt * float(i + 1), 0.5f, 0})); });
  EXPECT_GT(world.GetBodyPose(box.body).position.x, 2.4f);
  // A teleport gives no velocity: the body stands still afterwards.
  world.SetBodyPose(pusher.body, At({-10, 0.5f, 0}));
  // The jump is 12 m, so a velocity worked out from it over one step would be 720 m/s and not
  // zero.
  Simulate(1);
  EXPECT_EQ(world.GetVelocity(pusher.body), (Vec3{0, 0, 0}));
}

// A kinematic body's velocity is worked out from its moves; one that keeps its
// heading is given the turn it had the last time it kept it, which must not
// outlast a turn of its own or leave a speed behind when it stops.
TEST_F(BodyTest, AKinematicBodysVelocityFollowsItsMovesStraightTurningAndStanding) {
  Made car = MakeBox({0, 0.5f, 0}, {0.9f, 0.7f, 2.1f}, 1, /*kinematic=*/true);
  Vec3 at{0, 0.5f, 0};
  float yaw = 0;
  // Position and yaw live outside the lambda, so each leg carries on from where the last one
  // ended. There is one step per move, since the velocity comes from the distance between
  // successive poses.
  auto drive = [&](int steps, float metresPerStep, float degreesPerStep) {
    for (int i = 0; i < steps; ++i) {
      yaw += degreesPerStep;
      const Quat q = Quat::Euler({0, yaw, 0});
      at = at + q.Rotate(Vec3::Forward()) * metresPerStep;
      world.MoveKinematic(car.body, Pose{at, q});
      Simulate(1);
    }
  };
  // Degrees per step to radians per second: 1.5 degrees at 60 steps a second is 90 degrees, about
  // 1.571 rad/s.
  const float turnRadPerS = 1.5f * kPi / 180.0f / kDt;
  struct Leg {
    const char* what;
    float metresPerStep, degreesPerStep, speed, turn;
  };
  // The order of the legs matters: each straight or standing leg after a turn would show a turn
  // rate left over from the leg before. A move of 0.2 m per step is 12 m/s.
  for (const Leg& leg : {Leg{"straight", 0.2f, 0, 0.2f / kDt, 0}, Leg{"turning", 0.2f, 1.5f, 0.2f / kDt, turnRadPerS},
                         Leg{"straight again", 0.2f, 0, 0.2f / kDt, 0}, Leg{"standing", 0, 0, 0, 0},
                         Leg{"turning on the spot", 0, -1.5f, 0, -turnRadPerS}, Leg{"standing again", 0, 0, 0, 0}}) {
    SCOPED_TRACE(leg.what);
    drive(4, leg.metresPerStep, leg.degreesPerStep);
    EXPECT_NEAR(Length(world.GetVelocity(car.body)), leg.speed, 1e-2f);
    EXPECT_NEAR(world.GetAngularVelocity(car.body).y, leg.turn, 1e-3f);
  }
}

TEST_F(BodyTest, FrozenAxesHoldOnASimulatedBody) {
  Made box = MakeBox({0, 3, 0}, {0.5f, 0.5f, 0.5f});
  world.SetFrozenAxes(box.body, freeze::kPositionY | freeze::kRotation);
  // The impulse acts 0.5 above and 0.5 beside the starting centre, so it would spin the box if
  // rotation were free. Gravity pulls all the while, which tests the frozen height.
  Simulate(60, [&](int) { world.AddImpulse(box.body, {0.1f, 0, 0}, {0, 3.5f, 0.5f}); });
  Pose p = world.GetBodyPose(box.body);
  EXPECT_EQ(p.position.y, 3.0f);
  EXPECT_GT(p.position.x, 1.0f);
  EXPECT_EQ(p.rotation, Quat::Identity());
  world.SetFrozenAxes(box.body, 0);
  // Clears the sideways speed built up by the impulses, so the released box simply drops.
  world.SetVelocity(box.body, {});
  Simulate(90);
  EXPECT_NEAR(world.GetBodyPose(box.body).position.y, 0.5f, 0.05f);
}

TEST_F(BodyTest, SwitchingKinematicStopsAndReleasesTheBody) {
  Made box = MakeBox({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 2, true);
  Simulate(30);
  EXPECT_EQ(world.GetBodyPose(box.body).position.y, 5.0f);
  world.SetKinematic(box.body, false);
  EXPECT_FALSE(world.IsKinematic(box.body));
  // A third of a second of free fall is about 0.54 m, which takes the box from 5 to roughly 4.46,
  // clear of the 4.8 limit.
  Simulate(20);
  float falling = world.GetBodyPose(box.body).position.y;
  EXPECT_LT(falling, 4.8f);
  world.SetKinematic(box.body, true);
  Simulate(20);
  EXPECT_EQ(world.GetBodyPose(box.body).position.y, falling);
  // The mass given at creation must survive both switches, although a kinematic body does not
  // respond to forces.
  EXPECT_EQ(world.Mass(box.body), 2.0f);
}

TEST_F(BodyTest, EachShapeRestsOnTheGroundAtItsSize) {
  struct Case {
    const char* name;
    ColliderDesc desc;
    float restY;  // body origin at rest
  };
  ColliderDesc sphere;
  sphere.shape = ShapeKind::Sphere;
  sphere.radius = 0.4f;
  ColliderDesc capsule;
  capsule.shape = ShapeKind::Capsule;
  capsule.radius = 0.3f;
  capsule.height = 2.0f;
  ColliderDesc hull;  // a 1 m tetrahedron-free cube given as mesh data
  hull.shape = ShapeKind::Mesh;
  hull.meshVertices = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                       {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
  hull.meshIndices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                      3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 2, 6, 1, 6, 5};
  ColliderDesc shifted = Box({0.5f, 0.5f, 0.5f});
  shifted.center = {0, 0.5f, 0};  // origin at the bottom face
  // The capsule's height includes its round ends: 2.0 rests at 1.0, where a height without the
  // ends would give 1.3. The offset box rests with its origin at 0 because its centre lies half a
  // metre above it.
  const Case cases[] = {{"box", Box({0.5f, 0.25f, 0.5f}), 0.25f},
                        {"sphere", sphere, 0.4f},
                        {"capsule", capsule, 1.0f},
                        {"convex mesh", hull, 0.5f},
                        {"offset box", shifted, 0.0f}};
  float x = -20;
  for (const Case& c : cases) {
    BodyDesc bd;
    bd.position = {x, 3, 0};
    bd.frozenAxes = freeze::kRotation;  // keep the capsule upright
    BodyId body = world.CreateBody(bd);
    ASSERT_FALSE(world.AddCollider(body, c.desc, At(bd.position)).IsNull()) << c.name;
    Simulate(150);
    EXPECT_NEAR(world.GetBodyPose(body).position.y, c.restY, 0.05f) << c.name;
    // Earlier bodies stay in the world, so each new one is dropped 5 m further along to keep them
    // from touching.
    x += 5;
  }
}

TEST_F(BodyTest, StaticMeshIsSolidAndBadMeshDataIsRefused) {
  // The fixture's ground has its top at the same height and would hold the box up even if the mesh
  // did not.
  world.RemoveCollider(ground);
  ColliderDesc floor;
  floor.shape = ShapeKind::Mesh;
  floor.meshVertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // Both triangles wind so that their right-hand normal points up, towards the falling box.
  floor.meshIndices = {0, 2, 1, 0, 3, 2};
  ASSERT_FALSE(world.AddCollider({}, floor, At({0, 0, 0})).IsNull());
  Made box = MakeBox({0, 2, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(120);
  EXPECT_NEAR(world.GetBodyPose(box.body).position.y, 0.5f, 0.05f);

  ColliderDesc bad = floor;
  // Index 9 lies past the four vertices; the next case has two indices, which is not a whole
  // triangle. Both must give a null handle.
  bad.meshIndices = {0, 1, 9};
  EXPECT_TRUE(world.AddCollider({}, bad, At({})).IsNull());
  bad.meshIndices = {0, 1};
  EXPECT_TRUE(world.AddCollider({}, bad, At({})).IsNull());
}

TEST_F(BodyTest, StaleHandlesAreIgnoredAndNeverAliasNewObjects) {
  Made first = MakeBox({0, 1, 0}, {0.5f, 0.5f, 0.5f});
  world.DestroyBody(first.body);
  Made second = MakeBox({4, 1, 0}, {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(second.body.index, first.body.index);  // the slot is reused...
  EXPECT_FALSE(world.IsAlive(first.body));          // ...under a new generation
  EXPECT_FALSE(world.IsAlive(first.collider));
  // If only the slot index were checked, these three calls would move the second body, then
  // disable and remove its collider.
  world.SetBodyPose(first.body, At({100, 100, 100}));
  world.SetColliderEnabled(first.collider, false);
  world.RemoveCollider(first.collider);
  EXPECT_EQ(world.GetBodyPose(second.body).position, (Vec3{4, 1, 0}));
  EXPECT_TRUE(world.IsColliderEnabled(second.collider));
  EXPECT_TRUE(world.AddCollider(first.body, Box({1, 1, 1}), At({})).IsNull());
  EXPECT_EQ(world.BodyOf(second.collider), second.body);
}

// A slot handed out again keeps its room, not its contents: the new body is made
// of its own colliders only, after room was reserved and after a body with several.
TEST_F(BodyTest, BodyInAReusedSlotHasOnlyItsOwnColliders) {
  world.Reserve(4, 8);
  BodyDesc bd;
  bd.position = {0, 1, 0};
  BodyId first = world.CreateBody(bd);
  ColliderId core = world.AddCollider(first, Box({0.5f, 0.5f, 0.5f}), At({0, 1, 0}));
  // The plank spans x from 0 to 6, so the ray cast at x = 4.5 would meet it if it outlived its
  // body, while the new small box is too narrow to be hit there.
  ColliderId plank = world.AddCollider(first, Box({3, 0.1f, 0.5f}), At({3, 1.5f, 0}));
  ColliderId flag = world.AddCollider(first, Box({0.2f, 0.2f, 0.2f}, /*trigger=*/true), At({0, 2, 0}));
  Simulate(10);
  world.DestroyBody(first);
  EXPECT_FALSE(world.IsAlive(core) || world.IsAlive(plank) || world.IsAlive(flag));

  bd.position = {0, 3, 0};
  BodyId second = world.CreateBody(bd);
  ASSERT_EQ(second.index, first.index);
  ColliderId own = world.AddCollider(second, Box({0.25f, 0.25f, 0.25f}), At({0, 3, 0}));
  ASSERT_FALSE(own.IsNull());
  Simulate(180);
  EXPECT_NEAR(world.GetBodyPose(second).position.y, 0.25f, 0.03f) << "rests on its own box";
  auto hit = world.RayCast({4.5f, 10, 0}, {0, -1, 0}, 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ground) << "the old body's plank is gone";
}

// Bullet renews only awake objects' boxes each step, so whatever code moves while it
// is still must be met at its new place: by falling bodies and by ray casts.
TEST_F(BodyTest, StillThingsMovedByCodeAreMetAtTheirNewPlace) {
  ColliderId shelf = world.AddCollider({}, Box({1, 0.5f, 1}), At({10, 2, 0}));
  Made resting = MakeBox({20, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(240);
  // The body must really be asleep before it is moved, or the test would not cover the still case
  // it is about.
  ASSERT_FALSE(world.IsAwake(resting.body));

  world.SetColliderPose(shelf, At({-10, 2, 0}));
  world.SetBodyPose(resting.body, At({0, 0.5f, 0}));
  Simulate(240);
  ASSERT_FALSE(world.IsAwake(resting.body));
  Made onShelf = MakeBox({-10, 4, 0}, {0.5f, 0.5f, 0.5f});
  Made onBox = MakeBox({0, 3, 0}, {0.4f, 0.4f, 0.4f});
  Simulate(240);
  // The shelf's top is at 2 + 0.5, plus half the box gives 3.0. On the moved body it is 1.0 + 0.4
  // = 1.4.
  EXPECT_NEAR(world.GetBodyPose(onShelf.body).position.y, 3.0f, 0.05f);
  EXPECT_NEAR(world.GetBodyPose(onBox.body).position.y, 1.4f, 0.05f);

  auto hitDown = [&](float x) {
    auto hit = world.RayCast({x, 10, 0}, {0, -1, 0}, 20.0f);
    return hit ? hit->collider : ColliderId{};
  };
  // The rays pass beside the upper boxes: the one on the shelf ends at x = -9.5 and the shelf at
  // -9, the one on the resting body ends at 0.4 and that body at 0.5. The last two rays look at
  // the old places.
  EXPECT_EQ(hitDown(-9.2f), shelf);
  EXPECT_EQ(hitDown(0.45f), resting.collider);
  EXPECT_EQ(hitDown(10), ground);
  EXPECT_EQ(hitDown(20), ground);
}

// Runs the same little scene: a stack of boxes knocked over by a kinematic ram.
std::vector<Pose> RunScene() {
  // A fresh world for each call, so nothing from the first run can influence the second.
  PhysicsWorld w;
  (void)w.AddCollider({}, Box({50, 0.5f, 50}), At({0, -0.5f, 0}));
  std::vector<BodyId> bodies;
  for (int i = 0; i < 12; ++i) {
    BodyDesc bd;
    // Three columns and four layers with 1 cm gaps; box 7, for example, is in column 1 and layer
    // 2, at x = 1.01, y = 2.52.
    bd.position = {float(i % 3) * 1.01f, 0.5f + float(i / 3) * 1.01f, 0};
    bodies.push_back(w.CreateBody(bd));
    (void)w.AddCollider(bodies.back(), Box({0.5f, 0.5f, 0.5f}), At(bd.position));
  }
  BodyDesc ram;
  // Set 0.3 off the boxes' centre line, so the hit is not symmetrical.
  ram.position = {-3, 1, 0.3f};
  ram.kinematic = true;
  BodyId r = w.CreateBody(ram);
  (void)w.AddCollider(r, Box({0.5f, 1, 0.5f}), At(ram.position));
  for (int i = 0; i < 240; ++i) {
    // At 5 m/s for 4 seconds the ram goes from x = -3 to 17, right through the stack.
    w.MoveKinematic(r, At({-3 + 5.0f * kDt * float(i + 1), 1, 0.3f}));
    w.Step(kDt);
  }
  std::vector<Pose> poses;
  for (BodyId b : bodies) poses.push_back(w.GetBodyPose(b));
  return poses;
}

TEST(PhysicsDeterminism, SameInputsGiveBitIdenticalPoses) {
  std::vector<Pose> a = RunScene();
  std::vector<Pose> b = RunScene();
  ASSERT_EQ(a.size(), b.size());
  // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers but would
  // fail here.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Pose)), 0);
  // And the scene really did something.
  EXPECT_GT(a.front().position.x, 1.0f);
}

}  // namespace
}  // namespace fs::test
