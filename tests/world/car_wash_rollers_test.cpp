#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/engine/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/raycast.h"
#include "support/engine_fixture.h"
#include "world/car_wash_side_roller_behavior.h"
#include "world/upper_roller_ray_casting.h"

namespace {

using fs::testing::EngineFixture;
using fs::Vec3;

// Answers every cast with the hit it was given (or none), and remembers the
// last ray asked for.
class FakeRayCaster : public fs::RayCaster {
 public:
  std::optional<fs::RayHit> hit;
  mutable int casts = 0;
  mutable Vec3 origin, direction;
  mutable float maxDistance = 0;
  mutable uint32_t layerMask = 0;

  std::optional<fs::RayHit> Cast(Vec3 o, Vec3 d, float maxDist, uint32_t mask) const override {
    ++casts;
    origin = o;
    direction = d;
    maxDistance = maxDist;
    layerMask = mask;
    return hit;
  }
};

// Side rollers: Idle -> Washing on "wash", Washing -> Done on "stop".
fs::Animator* AddSideRollers(fs::Engine& e, const char* name = "SideRollers") {
  auto* animator = e.CreateObject(name).AddComponent<fs::Animator>();
  animator->AddState({"Idle"});
  fs::AnimState washing{"Washing"};
  washing.hooks.push_back(std::make_shared<carWashSideRollerBehavior>());
  animator->AddState(washing);
  animator->AddState({"Done"});
  animator->AddTransition({"Idle", "Washing", "wash", true});
  animator->AddTransition({"Washing", "Done", "stop", true});
  animator->OnEnable();  // the object was shown before the states existed
  return animator;
}

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(SideRollers, StateEnterAndExitDriveTheParametersAndTheSharedFlag) {
  EngineFixture f;
  fs::Animator* rollers = AddSideRollers(f.engine());
  ASSERT_EQ(rollers->CurrentState(), "Idle");
  EXPECT_FALSE(UpperRollerRayCAsting::isReady(f.engine()));

  rollers->SetBool("wash", true);
  ASSERT_EQ(rollers->CurrentState(), "Washing");
  EXPECT_TRUE(rollers->GetBool("upRoller"));
  EXPECT_FALSE(rollers->GetBool("barrier"));
  EXPECT_TRUE(UpperRollerRayCAsting::isReady(f.engine()));

  rollers->SetBool("stop", true);
  ASSERT_EQ(rollers->CurrentState(), "Done");
  EXPECT_FALSE(rollers->GetBool("upRoller"));
  EXPECT_TRUE(rollers->GetBool("barrier"));
  EXPECT_FALSE(UpperRollerRayCAsting::isReady(f.engine()));
}

TEST(SideRollers, OneFlagForEveryCarWashAndItDoesNotOutliveTheAnimation) {
  EngineFixture other;  // a second engine keeps its own flag
  EngineFixture f;
  fs::Animator* a = AddSideRollers(f.engine(), "WashA");
  fs::Animator* b = AddSideRollers(f.engine(), "WashB");
  a->SetBool("wash", true);
  b->SetBool("wash", true);
  EXPECT_FALSE(UpperRollerRayCAsting::isReady(other.engine()));
  // Whichever wash leaves its state last has the word, for all rollers.
  a->SetBool("stop", true);
  EXPECT_FALSE(UpperRollerRayCAsting::isReady(f.engine()));
  a->Object().Destroy();
  f.Step();

  fs::Animator* c = AddSideRollers(f.engine(), "WashC");
  c->SetBool("wash", true);
  ASSERT_TRUE(UpperRollerRayCAsting::isReady(f.engine()));
  // The wash is torn down (a scene load) while its rollers run: no exit hook
  // comes, but the flag must not stay up for the next scene's rollers.
  c->Object().Destroy();
  f.Step();
  EXPECT_FALSE(UpperRollerRayCAsting::isReady(f.engine()));
}

TEST(SideRollers, AStateLeftAtOnceByItsOwnParameterLeavesTheFlagDown) {
  EngineFixture f;
  fs::Animator* rollers = AddSideRollers(f.engine());
  // "upRoller", raised on entering, moves the animation straight on.
  rollers->AddTransition({"Washing", "Done", "upRoller", true});
  rollers->SetBool("wash", true);
  ASSERT_EQ(rollers->CurrentState(), "Done");
  EXPECT_FALSE(UpperRollerRayCAsting::isReady(f.engine()));
}

// Transitions and hooks declare the parameters they use as they are added; one
// already set keeps its value.
TEST(SideRollers, ParametersSetBeforeTheyAreDeclaredKeepTheirValues) {
  EngineFixture f;
  fs::Animator* rollers = AddSideRollers(f.engine());
  rollers->SetBool("wash", true);
  ASSERT_TRUE(rollers->GetBool("upRoller"));
  rollers->AddState({"Spare", 0.0f, "", {std::make_shared<carWashSideRollerBehavior>()}});
  rollers->AddTransition({"Washing", "Done", "upRoller", true});
  EXPECT_TRUE(rollers->GetBool("upRoller"));
  EXPECT_FALSE(rollers->GetBool("barrier"));
  rollers->SetBool("unrelated", true);  // looks at the transitions again
  EXPECT_EQ(rollers->CurrentState(), "Done");
}

struct CarWash {
  FakeRayCaster rays;
  EngineFixture f;
  fs::Animator* sideRollers = nullptr;
  fs::SceneObject caster, roller, marker, bus;
  UpperRollerRayCAsting* upper = nullptr;

  CarWash() {
    fs::Engine& e = f.engine();
    e.SetService<fs::RayCaster>(&rays);
    sideRollers = AddSideRollers(e);
    caster = e.CreateObject("UpperRollerRay");
    caster.SetPosition({0, 5, 0});
    caster.SetEulerAngles({90, 0, 0});  // facing down
    roller = e.CreateObject("upperRoller");
    roller.SetPosition({0, 5, 0.5f});
    marker = e.CreateObject("upperRollerPrevPosition");
    bus = e.CreateObject("Bus1");
    bus.SetTag("Player");
    upper = caster.AddComponent<UpperRollerRayCAsting>();
    upper->upperRoller = roller;
    upper->upperRollerPrevPosition = marker;
  }
  void HitAt(fs::SceneObject what, Vec3 point) { rays.hit = fs::RayHit{nullptr, what, point, {0, 1, 0}, 1}; }
};

TEST(UpperRoller, CastsStraightDownItsForwardOnEveryLayerButTheIgnoredOne) {
  CarWash w;
  w.f.Step();
  EXPECT_EQ(w.marker.Position(), (Vec3{0, 5, 0.5f}));  // marks where the roller started
  ASSERT_GT(w.rays.casts, 0);
  ExpectNear(w.rays.origin, {0, 5, 0});
  ExpectNear(w.rays.direction, {0, -1, 0});
  EXPECT_TRUE(std::isinf(w.rays.maxDistance));
  EXPECT_EQ(w.rays.layerMask & (1u << fs::kIgnoreRaycastLayer), 0u);
  EXPECT_EQ(w.rays.layerMask | (1u << fs::kIgnoreRaycastLayer), ~0u);
}

TEST(UpperRoller, FollowsTheBusOnlyWhileTheSideRollersAreActive) {
  const Vec3 rest{0, 5, 0};
  const Vec3 aboveBus{0, 2 + 0.35f, 0};
  struct Case {
    const char* name;
    bool ready;
    bool hitBus;  // else an untagged wall
    bool anyHit;
    bool service;
    Vec3 goal;
  } cases[] = {
      {"active, bus below", true, true, true, true, aboveBus},
      {"idle, bus below", false, true, true, true, rest},
      {"active, wall below", true, false, true, true, rest},
      {"active, nothing below", true, true, false, true, rest},
      {"active, no ray casts", true, true, true, false, rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarWash w;
    if (!c.service) w.f.engine().SetService<fs::RayCaster>(nullptr);
    fs::SceneObject wall = w.f.engine().CreateObject("Wall");
    if (c.anyHit) w.HitAt(c.hitBus ? w.bus : wall, {0, 2, 0});
    if (c.ready) w.sideRollers->SetBool("wash", true);
    w.f.Step();  // Start; the first steps

    // Each physics step covers 2 x (1/60) of the remaining way.
    Vec3 before = w.roller.Position();
    int castsBefore = w.rays.casts;
    w.f.Step();
    int steps = c.service ? w.rays.casts - castsBefore : 1;
    ASSERT_GE(steps, 1);
    float keep = std::pow(1.0f - 2.0f / 60.0f, float(steps));
    ExpectNear(w.roller.Position(), c.goal + (before - c.goal) * keep);

    w.f.Simulate(4);
    ExpectNear(w.roller.Position(), c.goal, 1e-3f);
  }
}

TEST(UpperRoller, GlidesBackToRestWhenTheSideRollersStop) {
  CarWash w;
  w.HitAt(w.bus, {0, 2, 0});
  w.sideRollers->SetBool("wash", true);
  w.f.Simulate(4);
  ExpectNear(w.roller.Position(), {0, 2.35f, 0}, 1e-3f);
  // The bus moves on under the roller: the roller follows the new hit.
  w.HitAt(w.bus, {0, 3, 0});
  w.f.Simulate(4);
  ExpectNear(w.roller.Position(), {0, 3.35f, 0}, 1e-3f);
  w.sideRollers->SetBool("stop", true);
  w.f.Simulate(4);
  ExpectNear(w.roller.Position(), {0, 5, 0}, 1e-3f);
}

}  // namespace
