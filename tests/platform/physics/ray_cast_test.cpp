/*
 * Casts rays along +z through a row of boxes and checks which collider answers, at what distance
 * and with what normal. The fixture builds the row afresh for each test; a table of cases then
 * varies layer mask, trigger setting and zone visibility so that a different box becomes the
 * nearest eligible one. A second test covers the ways a cast finds nothing, and a hit on the
 * static ground.
 */
#include <gtest/gtest.h>

#include <limits>

#include "physics_fixture.h"

namespace fs::test {
namespace {

class RayCastTest : public PhysicsFixture {
protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    near = world.AddCollider({}, Box({0.5f, 0.5f, 0.5f}, false, kIgnoreRaycastLayer), At({0, 1, 3}));
    zone = world.AddCollider({}, Box({0.5f, 0.5f, 0.5f}, true, 0), At({0, 1, 6}));
    BodyDesc bd;
    bd.position = {0, 1, 9};
    bd.kinematic = true;
    body = world.CreateBody(bd);
    bodyFront = world.AddCollider(body, Box({0.5f, 0.5f, 0.1f}, false, 5), At({0, 1, 8.9f}));
    bodyBack = world.AddCollider(body, Box({0.5f, 0.5f, 0.1f}, false, 0), At({0, 1, 10}));
  }

public:
  // Public because the case table forms pointers to these members from a derived test class, which
  // C++ refuses for protected members named through the base.
  ColliderId near, zone, bodyFront, bodyBack;
  BodyId body;
};

TEST_F(RayCastTest, NearestColliderPassingLayersAndTriggerSetting) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    uint32_t mask;
    bool hitTriggers;
    bool disableZone;
    // Distances run from z = 0 to the near face: the zone centred at 6 with half depth 0.5 gives
    // 5.5.
    ColliderId RayCastTest::*expected;
    float distance;
  };
  const Case cases[] = {
      {"default mask skips ignore-raycast layer, hits the trigger", kDefaultRaycastLayers, true, false, &RayCastTest::zone, 5.5f},
      {"an explicit mask can ask for that layer", kAllLayers, true, false, &RayCastTest::near, 2.5f},
      {"triggers off", kDefaultRaycastLayers, false, false, &RayCastTest::bodyFront, 8.8f},
      {"hidden trigger", kDefaultRaycastLayers, true, true, &RayCastTest::bodyFront, 8.8f},
      {"a body's colliders by layer", 1u << 0, false, false, &RayCastTest::bodyBack, 9.9f},
  };
  for (const Case& c : cases) {
    // Both settings are written for every case, so the zone hidden by the fourth is back for the
    // fifth, where only the trigger setting skips it.
    world.SetQueriesHitTriggers(c.hitTriggers);
    world.SetColliderEnabled(zone, !c.disableZone);
    auto hit = world.RayCast({0, 1, 0}, {0, 0, 1}, kInf, c.mask);
    ASSERT_TRUE(hit.has_value()) << c.name;
    EXPECT_EQ(hit->collider, this->*c.expected) << c.name;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f) << c.name;
  }
}

TEST_F(RayCastTest, MissesPastMaxDistanceAndOnEmptyMasks) {
  // The nearest box this cast may hit is the zone at 5.5, just past the limit.
  EXPECT_FALSE(world.RayCast({0, 1, 0}, {0, 0, 1}, 5.0f).has_value());
  EXPECT_FALSE(world.RayCast({0, 1, 0}, {0, 0, 1}, 100.0f, 1u << 7).has_value());
  EXPECT_FALSE(world.RayCast({0, 1, 0}, {0, 0, 0}, 100.0f).has_value());
  auto down = world.RayCast({0, 5, -5}, {0, -1, 0}, 100.0f);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->collider, ground);
  EXPECT_TRUE(down->body.IsNull());
  EXPECT_NEAR(down->point.y, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace fs::test
