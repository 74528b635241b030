/*
 * Drives the bus through trigger zones and into loose cones and counts the events the world
 * reports. The zone tests read what the fixture's Drive gathered, while the cone tests step the
 * world themselves because they need the contact events of each step. Every count is tied to the
 * chassis collider.
 */
#include <gtest/gtest.h>

#include <map>

#include "bus_fixture.h"

namespace fs::test {
namespace {

// The bus driven at a checkpoint-like zone across the road, 40 m ahead.
class BusZoneTest : public BusFixture {
protected:
  // Fills x -4 to 4, y 0 to 4 and z 39 to 41, so a bus beyond z = 60 has gone right through.
  ColliderId MakeZone(bool enabled) {
    ColliderDesc zone;
    zone.halfExtents = {4, 2, 1};
    zone.isTrigger = true;
    zone.enabled = enabled;
    return world->AddCollider({}, zone, {{0, 2, 40}, {}});
  }
  int Count(TriggerPhase phase, ColliderId zone) const {
    int n = 0;
    for (const auto& e : triggers) n += e.phase == phase && e.trigger == zone && e.other == chassis;
    return n;
  }
};

TEST_F(BusZoneTest, DrivingThroughEntersOnceAndExitsOnce) {
  ColliderId zone = MakeZone(true);
  Drive(12.0f, Throttle(1));
  ASSERT_GT(BusPose().position.z, 60.0f);
  EXPECT_EQ(Count(TriggerPhase::Enter, zone), 1);
  EXPECT_EQ(Count(TriggerPhase::Exit, zone), 1);
  ASSERT_EQ(triggers.size(), 2u);
  EXPECT_EQ(triggers[0].phase, TriggerPhase::Enter);
  EXPECT_EQ(triggers[0].otherBody, body);
}

TEST_F(BusZoneTest, HiddenZoneIsNotEntered) {
  MakeZone(false);
  Drive(12.0f, Throttle(1));
  ASSERT_GT(BusPose().position.z, 60.0f);
  EXPECT_TRUE(triggers.empty());
}

// The bus starts inside this zone, so Enter has to come without crossing an edge, and the wheels
// have to rest on the ground rather than react to the trigger round them.
TEST_F(BusZoneTest, WheelsKeepTheGroundInsideALargeZone) {
  ColliderDesc zone;
  zone.halfExtents = {50, 5, 50};
  zone.isTrigger = true;
  ColliderId big = world->AddCollider({}, zone, {{0, 2, 0}, {}});
  Drive(5.0f, Throttle(1));
  EXPECT_EQ(Count(TriggerPhase::Enter, big), 1);
  for (int w = 0; w < bus->WheelCount(); ++w) EXPECT_TRUE(bus->WheelOnGround(w)) << w;
  EXPECT_GT(bus->SpeedMps(), 5.0f);
  EXPECT_LT(TiltDegrees(), 2.0f);
}

class BusConeTest : public BusFixture {
protected:
  ColliderId Cone(Vec3 at) {
    BodyDesc bd;
    bd.position = at;
    bd.mass = 3;
    BodyId b = world->CreateBody(bd);
    ColliderDesc d;
    d.halfExtents = {0.2f, 0.35f, 0.2f};
    return world->AddCollider(b, d, {at + Vec3{0, 0.35f, 0}, {}});
  }
  // Drives at a walking pace and counts the chassis' contacts per cone.
  std::map<ColliderId, int> DriveCountingHits(float seconds) {
    std::map<ColliderId, int> hits;
    for (int i = 0; i < int(seconds * 60); ++i) {
      // Throttle is given only below 4 m/s, which holds the bus near that speed.
      bus->SetInput(Throttle(bus->SpeedMps() < 4.0f ? 0.5f : 0.0f));
      world->Step(kDt);
      for (const ContactEvent& e : world->ContactEvents()) {
        // The chassis can be on either side of a contact pair, so both are looked at.
        if (e.a == chassis) ++hits[e.b];
        if (e.b == chassis) ++hits[e.a];
      }
    }
    return hits;
  }
};

TEST_F(BusConeTest, FiveConesTouchedGiveFiveContacts) {
  std::vector<ColliderId> cones;
  for (int i = 0; i < 5; ++i) cones.push_back(Cone({-1.0f + 0.5f * float(i), 0, 15}));
  auto hits = DriveCountingHits(8.0f);
  ASSERT_GT(BusPose().position.z, 15.0f);
  // Checked before the loop, since hits[c] would add a missing cone to the map.
  EXPECT_EQ(hits.size(), 5u);
  for (ColliderId c : cones) EXPECT_EQ(hits[c], 1);
}

TEST_F(BusConeTest, ConePushedAlongGivesOneContact) {
  ColliderId cone = Cone({0, 0, 10});
  auto hits = DriveCountingHits(12.0f);
  // From z = 10 to beyond 25 the cone stays in front of the bus, yet the whole push must count as
  // one contact.
  EXPECT_GT(world->GetColliderPose(cone)->position.z, 25.0f) << "pushed a long way";
  EXPECT_EQ(hits[cone], 1);
  EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
}  // namespace fs::test
