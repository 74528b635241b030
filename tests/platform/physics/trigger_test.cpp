#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace fs::test {
namespace {

class TriggerTest : public PhysicsFixture {
protected:
  // A zone 2 m long on x at x = 5, standing on the ground.
  ColliderId MakeZone(Vec3 at = {5, 1, 0}, bool enabled = true) {
    ColliderDesc d = Box({1, 1, 2}, /*trigger=*/true);
    d.enabled = enabled;
    return world.AddCollider({}, d, At(at));
  }
  // A kinematic 1 m box carried along x at 3 m/s from x = 0 over `steps`.
  void Drive(const Made& box, int steps, float fromX = 0.0f) {
    Simulate(steps, [&](int i) {
      world.MoveKinematic(box.body, At({fromX + 3.0f * kDt * float(i + 1), 1, 0}));
    });
  }
};

TEST_F(TriggerTest, CrossingRaisesOneEnterThenOneExit) {
  ColliderId zone = MakeZone();
  Made bus = MakeBox({0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1, /*kinematic=*/true);
  Drive(bus, 240);  // 0 .. 12 m, through the zone at 4..6
  ASSERT_EQ(events.triggers.size(), 2u);
  EXPECT_EQ(events.triggers[0].phase, TriggerPhase::Enter);
  EXPECT_EQ(events.triggers[1].phase, TriggerPhase::Exit);
  for (const auto& e : events.triggers) {
    EXPECT_EQ(e.trigger, zone);
    EXPECT_EQ(e.other, bus.collider);
    EXPECT_EQ(e.otherBody, bus.body);
  }
}

TEST_F(TriggerTest, SimulatedBodySlidingThroughAlsoCrossesOnce) {
  ColliderId zone = MakeZone();
  Made box = MakeBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(300, [&](int) { world.SetVelocity(box.body, {3, world.GetVelocity(box.body).y, 0}); });
  EXPECT_EQ(events.Count(TriggerPhase::Enter, zone), 1);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, zone), 1);
  EXPECT_GT(world.GetBodyPose(box.body).position.x, 10.0f);
}

TEST_F(TriggerTest, HiddenZoneIsNeverEnteredAndShowingItWhileInsideEnters) {
  ColliderId zone = MakeZone({5, 1, 0}, /*enabled=*/false);
  Made bus = MakeBox({0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1, true);
  Drive(bus, 100);  // ends at x = 5, inside the hidden zone
  EXPECT_TRUE(events.triggers.empty());
  EXPECT_TRUE(world.TriggerEvents().empty());
  world.SetColliderEnabled(zone, true);
  Simulate(2);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, zone), 1);
}

// Disabling, removing or destroying either side while inside raises no exit, then or
// later; the game relies on this for checkpoints and finish zones it destroys.
enum class EndBy { DisableZone, RemoveZone, DisableBodyCollider, DestroyBody };

class TriggerEndTest : public TriggerTest, public ::testing::WithParamInterface<EndBy> {};

TEST_P(TriggerEndTest, EndsSilently) {
  ColliderId zone = MakeZone();
  Made bus = MakeBox({0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1, true);
  Drive(bus, 100);
  ASSERT_EQ(events.Count(TriggerPhase::Enter, zone), 1);
  switch (GetParam()) {
    case EndBy::DisableZone: world.SetColliderEnabled(zone, false); break;
    case EndBy::RemoveZone: world.RemoveCollider(zone); break;
    case EndBy::DisableBodyCollider: world.SetColliderEnabled(bus.collider, false); break;
    case EndBy::DestroyBody: world.DestroyBody(bus.body); break;
  }
  Drive(bus, 140, 5.0f);  // on out of the zone, if the bus still exists
  EXPECT_EQ(events.triggers.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerEndTest,
                         ::testing::Values(EndBy::DisableZone, EndBy::RemoveZone,
                                           EndBy::DisableBodyCollider, EndBy::DestroyBody));

TEST_F(TriggerTest, MovingAZoneOntoAndOffARestingBodyEntersAndExits) {
  ColliderId zone = MakeZone({20, 1, 0});
  Made box = MakeBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(30);
  world.SetColliderPose(zone, At({0, 1, 0}));
  Simulate(30);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, zone), 1);
  EXPECT_EQ(events.triggers[0].other, box.collider);
  world.SetColliderPose(zone, At({20, 1, 0}));
  Simulate(2);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, zone), 1);
  EXPECT_EQ(events.triggers.size(), 2u);
  EXPECT_EQ(world.GetColliderPose(zone)->position, (Vec3{20, 1, 0}));
}

// Bodies asleep inside a zone cost Bullet nothing, and their inside state holds.
TEST_F(TriggerTest, BodiesAsleepInsideStayInsideAndZoneChangesStillReachThem) {
  ColliderId zone = MakeZone({0, 1, 0});
  ColliderId apart = MakeZone({20, 1, 0});
  Made box = MakeBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  Made other = MakeBox({0.3f, 0.5f, 1.5f}, {0.3f, 0.3f, 0.3f});
  Simulate(300);  // five seconds: both at rest and asleep
  ASSERT_FALSE(world.IsAwake(box.body)) << "the box should have fallen asleep";
  ASSERT_FALSE(world.IsAwake(other.body));
  EXPECT_EQ(events.Count(TriggerPhase::Enter, zone), 2);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, zone), 0);

  // Shown again while they sleep inside: entered again by both.
  world.SetColliderEnabled(zone, false);
  Simulate(1);
  world.SetColliderEnabled(zone, true);
  Simulate(60);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, zone), 4);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, zone), 0);

  // Zones moved onto and off them: entered and left though nothing woke them.
  world.SetColliderPose(apart, At({0, 1, 0}));
  Simulate(2);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, apart), 2);
  world.SetColliderPose(zone, At({0, 1, 40}));
  Simulate(60);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, zone), 2);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, apart), 0);
  EXPECT_FALSE(world.IsAwake(box.body)) << "zones never wake what they hold";
}

TEST_F(TriggerTest, TriggersPushNothingAndStaticPairsRaiseNothing) {
  // A zone lying on the ground (a static solid) and a box dropped through another zone.
  MakeZone({0, 0, 0});
  ColliderId high = MakeZone({3, 3, 0});
  Made box = MakeBox({3, 5, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(120);
  EXPECT_NEAR(world.GetBodyPose(box.body).position.y, 0.5f, 0.05f);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, high), 1);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, high), 1);
  EXPECT_EQ(events.triggers.size(), 2u);
}

TEST_F(TriggerTest, TriggerOnABodyFollowsItAndMeetsStaticSolids) {
  BodyDesc bd;
  bd.position = {0, 1, 0};
  bd.kinematic = true;
  BodyId body = world.CreateBody(bd);
  ColliderId sensor = world.AddCollider(body, Box({0.5f, 0.5f, 0.5f}, true), At({0, 1, 0}));
  ColliderId wall = world.AddCollider({}, Box({0.2f, 1, 1}), At({5, 1, 0}));
  Simulate(240, [&](int i) { world.MoveKinematic(body, At({3.0f * kDt * float(i + 1), 1, 0})); });
  ASSERT_EQ(events.triggers.size(), 2u);
  EXPECT_EQ(events.triggers[0].trigger, sensor);
  EXPECT_EQ(events.triggers[0].other, wall);
  EXPECT_TRUE(events.triggers[0].otherBody.IsNull());
  EXPECT_NEAR(world.GetColliderPose(sensor)->position.x, world.GetBodyPose(body).position.x, 1e-4f);
}

// Passing traffic: no static zone hears it, fast or standing inside, while the
// triggers bodies carry do, and it still shoves what it drives into.
TEST_F(TriggerTest, APasserCrossesStaticZonesUnheardButMeetsBodiesAndTheirTriggers) {
  ColliderId zone = MakeZone();
  BodyDesc bd;
  bd.position = {0, 1, 0};
  bd.kinematic = true;
  bd.entersStaticZones = false;
  BodyId car = world.CreateBody(bd);
  ColliderId carBox = world.AddCollider(car, Box({0.5f, 0.5f, 0.5f}), At({0, 1, 0}));
  Made sensorBody = MakeBox({8, 3, 0}, {0.1f, 0.1f, 0.1f}, 1, /*kinematic=*/true);
  ColliderId sensor = world.AddCollider(sensorBody.body, Box({0.5f, 0.5f, 0.5f}, true), At({8, 1.8f, 0}));
  Made cone = MakeBox({11, 0.5f, 0}, {0.3f, 0.5f, 0.3f}, 4);
  Simulate(240);
  ASSERT_FALSE(world.IsAwake(cone.body));
  Simulate(300, [&](int i) { world.MoveKinematic(car, At({3.0f * kDt * float(i + 1), 1, 0})); });
  EXPECT_EQ(events.Count(TriggerPhase::Enter, zone), 0);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, sensor), 1);
  EXPECT_EQ(events.Count(TriggerPhase::Exit, sensor), 1);
  for (const auto& e : events.triggers) EXPECT_EQ(e.other, carBox);
  EXPECT_GT(world.GetBodyPose(cone.body).position.x, 11.5f) << "the cone in its way was pushed";
  // Made to enter zones again, the same body is heard where it stands.
  world.DestroyBody(car);
  bd.entersStaticZones = true;
  bd.position = {5, 1, 0};
  BodyId bus = world.CreateBody(bd);
  ASSERT_FALSE(world.AddCollider(bus, Box({0.5f, 0.5f, 0.5f}), At(bd.position)).IsNull());
  Simulate(2);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, zone), 1);
}

TEST_F(TriggerTest, ZoneHiddenByAnEarlierHandlerInTheSameStepIsNotEntered) {
  ColliderId first = MakeZone({5, 1, 0});
  ColliderId second = MakeZone({5, 1, 0.5f});
  ColliderId hiddenByHandler = first < second ? second : first;
  events.onTrigger = [&](const TriggerEvent& e) {
    if (e.trigger != hiddenByHandler) world.SetColliderEnabled(hiddenByHandler, false);
  };
  Made bus = MakeBox({0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1, true);
  Drive(bus, 100);
  EXPECT_EQ(events.Count(TriggerPhase::Enter, hiddenByHandler), 0);
  EXPECT_EQ(events.triggers.size(), 1u);
}

}  // namespace
}  // namespace fs::test
