/*
 * Checks that a touch between two colliders is reported once when it begins, and not again while
 * it lasts. The tests move or drop bodies, let the fixture collect contact events after each step,
 * then count them and look up which collider was met. Recorded events pile up across Simulate
 * calls, so a test either clears them after settling or filters by collider.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace fs::test {
namespace {

class ContactTest : public PhysicsFixture {
protected:
  // A cone stand-in: a light box with friction, sitting on the ground.
  Made MakeCone(Vec3 base, uint64_t tag) {
    BodyDesc bd;
    bd.position = base;
    bd.mass = 2.0f;
    Made m;
    m.body = world.CreateBody(bd);
    ColliderDesc d = Box({0.2f, 0.35f, 0.2f});
    d.userData = tag;
    // The body's origin stays at the foot of the cone while the box is centred 0.35 above it, so a
    // standing cone has its body at y = 0.
    m.collider = world.AddCollider(m.body, d, At(base + Vec3{0, 0.35f, 0}));
    return m;
  }
  int ContactsWith(ColliderId c) const {
    int n = 0;
    for (const auto& e : events.contacts) n += e.a == c || e.b == c;
    return n;
  }
  // The order of the two colliders in an event is not relied on. The caller must already know that
  // self is one of them; otherwise this just returns e.a.
  static ColliderId Other(const ContactEvent& e, ColliderId self) { return e.a == self ? e.b : e.a; }
};

TEST_F(ContactTest, FiveConesTouchedGiveFiveContactsNamingTheCone) {
  Made pusher = MakeBox({0, 0.6f, 0}, {0.5f, 0.5f, 2.0f}, 1, /*kinematic=*/true);
  std::vector<Made> cones;
  // The cones stand at x = 3, 6, 9, 12 and 15, with z from -1.5 to 1.5, inside the pusher's half
  // width of 2. The tags 100 to 104 follow the order in which they are met.
  for (int i = 0; i < 5; ++i) cones.push_back(MakeCone({3.0f + 3.0f * float(i), 0, -1.5f + 0.75f * float(i)}, 100 + i));
  Simulate(30);  // cones settle on the ground
  // Drops the touches with the ground from settling, so the list starts empty for the run.
  events.contacts.clear();
  // 480 steps at 4 m/s make 32 m, well past the last cone. The pusher's underside is 0.1 above the
  // ground.
  Simulate(480, [&](int i) { world.MoveKinematic(pusher.body, At({4.0f * kDt * float(i + 1), 0.6f, 0})); });
  std::vector<ContactEvent> withPusher;
  for (const auto& e : events.contacts)
    if (e.a == pusher.collider || e.b == pusher.collider) withPusher.push_back(e);
  ASSERT_EQ(withPusher.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    ColliderId cone = Other(withPusher[size_t(i)], pusher.collider);
    EXPECT_EQ(world.UserData(cone), uint64_t(100 + i)) << "cones are met in order along the path";
    EXPECT_GT(withPusher[size_t(i)].relativeSpeedMps, 1.0f);
  }
}

TEST_F(ContactTest, ConePushedAlongGivesOneContact) {
  Made pusher = MakeBox({0, 0.6f, 0}, {0.5f, 0.5f, 1.0f}, 1, true);
  Made cone = MakeCone({2, 0, 0}, 1);
  Simulate(30);
  // The pusher travels 10 m, so its front face ends at 10.5 with the cone ahead of it, in one
  // unbroken push.
  Simulate(300, [&](int i) { world.MoveKinematic(pusher.body, At({2.0f * kDt * float(i + 1), 0.6f, 0})); });
  EXPECT_GT(world.GetBodyPose(cone.body).position.x, 8.0f);  // really pushed along
  int withPusher = 0;
  for (const auto& e : events.contacts)
    withPusher += (e.a == pusher.collider || e.b == pusher.collider);
  EXPECT_EQ(withPusher, 1);
}

TEST_F(ContactTest, RestingOnTheGroundIsOneTouchNotOnePerStep) {
  // Starts 2 cm above the ground, so the touch begins during the simulation.
  Made box = MakeBox({0, 0.52f, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(120);
  ASSERT_EQ(events.contacts.size(), 1u);
  EXPECT_EQ(Other(events.contacts[0], box.collider), ground);
  EXPECT_TRUE(events.contacts[0].bodyA == box.body || events.contacts[0].bodyB == box.body);
  EXPECT_NEAR(events.contacts[0].point.y, 0.0f, 0.05f);
}

// More cones touching the ground at once than the world keeps room for in
// its pools of touching pairs: the ones past that room are held up and
// reported all the same.
TEST_F(ContactTest, MoreTouchingPairsThanThePoolsHoldAllRestAndReport) {
  std::vector<Made> cones;
  // 25 x 24 cones, 3 m apart, fit on the ground, which reaches 50 m each way. Each tag is the
  // cone's index in the vector, used below to tally touches.
  for (int x = 0; x < 25; ++x)
    for (int z = 0; z < 24; ++z)
      cones.push_back(MakeCone({-36.0f + 3.0f * float(x), 0.01f, -36.0f + 3.0f * float(z)}, uint64_t(cones.size())));
  Simulate(40);
  ASSERT_EQ(cones.size(), 600u);
  std::vector<int> touches(cones.size(), 0);
  for (const auto& e : events.contacts) {
    const ColliderId other = e.a == ground ? e.b : e.a;
    ASSERT_TRUE(e.a == ground || e.b == ground) << "cones stand apart";
    ++touches[size_t(world.UserData(other))];
  }
  for (size_t i = 0; i < cones.size(); ++i) {
    EXPECT_EQ(touches[i], 1) << "cone " << i;
    // On the ground, standing or tipped over, never through it.
    const float y = world.GetBodyPose(cones[i].body).position.y;
    EXPECT_GT(y, -0.05f) << "cone " << i;
    // A cone lying on its side has its origin about 0.2 up, half the box's width, so 0.4 leaves
    // room for that.
    EXPECT_LT(y, 0.4f) << "cone " << i;
  }
}

TEST_F(ContactTest, KinematicAgainstStaticAndDisabledCollidersRaiseNothing) {
  Made kinematic = MakeBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1, true);  // on the ground
  Made hidden = MakeBox({3, 0.52f, 0}, {0.5f, 0.5f, 0.5f});
  world.SetColliderEnabled(hidden.collider, false);
  world.SetFrozenAxes(hidden.body, freeze::kAll);  // keep it from falling while hidden
  // The last move ends at x = 2.95, deep inside the hidden box at 3, while sliding along the
  // static ground.
  Simulate(60, [&](int i) { world.MoveKinematic(kinematic.body, At({0.05f * float(i), 0.5f, 0})); });
  EXPECT_TRUE(events.contacts.empty());
}

TEST_F(ContactTest, ShowingAColliderAgainWhileTouchingIsANewTouch) {
  Made box = MakeBox({0, 0.52f, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(30);
  world.SetColliderEnabled(box.collider, false);
  // No step runs between hiding and showing, so the first touch must be forgotten by the switch
  // itself for a second event to come.
  world.SetColliderEnabled(box.collider, true);
  Simulate(30);
  EXPECT_EQ(events.contacts.size(), 2u);
}

}  // namespace
}  // namespace fs::test
