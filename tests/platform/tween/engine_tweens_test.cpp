/*
 * Runs tweens through a real engine to check that the attached EngineTweens is found as its
 * service, is stepped by the simulation and writes to object transforms. Each test builds a Bound,
 * makes a target from an object, starts a tween on it and lets simulated time pass. The last test
 * covers object lifetime, where tweens must end with their own object and leave others alone.
 */
#include "platform/tween/engine_tweens.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace {

using fs::Vec3;
using fs::testing::EngineFixture;

struct Bound {
  // Members are destroyed in reverse order, so declaring this first makes the engine go first.
  fs::EngineTweens tweens;  // outlives the engine, as Attach asks
  EngineFixture f;
  Bound() { tweens.Attach(f.engine()); }
};

TEST(EngineTweens, IsTheEnginesServiceAndStepsOnGameOrRealTime) {
  Bound b;
  ASSERT_EQ(b.f.engine().Service<fs::EngineTweens>(), &b.tweens);
  fs::SceneObject scaled = b.f.engine().CreateObject("Scaled");
  fs::SceneObject unscaled = b.f.engine().CreateObject("Unscaled");
  b.tweens.Tweens().MoveTo(b.tweens.LocalPosition(scaled), {6, 0, 0}, 1.0f, fs::Ease::Linear);
  b.tweens.Tweens()
      .ScaleTo(b.tweens.LocalScale(unscaled), {3, 3, 3}, 1.0f, fs::Ease::Linear)
      .SetUpdate(true);

  b.f.engine().SetTimeScale(0);
  // Half of the one-second scale from 1 to 3 passes in real time, giving 2, while the scaled
  // object gets no game time.
  b.f.Simulate(0.5);
  EXPECT_EQ(scaled.LocalPosition(), (Vec3{0, 0, 0}));
  EXPECT_NEAR(unscaled.LocalScale().x, 2.0f, 1e-3f);

  b.f.engine().SetTimeScale(1);
  b.f.Simulate(1.0);
  EXPECT_EQ(scaled.LocalPosition(), (Vec3{6, 0, 0}));
  EXPECT_EQ(unscaled.LocalScale(), (Vec3{3, 3, 3}));
  EXPECT_EQ(b.tweens.Tweens().ActiveCount(), 0u);
}

TEST(EngineTweens, AnchoredPositionMovesOnlyTheRectangle) {
  Bound b;
  fs::SceneObject panel = b.f.engine().CreateObject("Panel");
  auto* rect = panel.AddComponent<fs::RectTransform>();
  rect->anchoredPosition = {10, 20};
  // The target is two-dimensional, so the 99 in z is dropped. Simulating 0.6 s for a 0.5 s tween
  // leaves room for frame rounding.
  b.tweens.Tweens().MoveTo(b.tweens.AnchoredPosition(panel, rect), {30, -20, 99}, 0.5f);
  b.f.Simulate(0.6);
  EXPECT_EQ(rect->anchoredPosition, (fs::Vec2{30, -20}));
  EXPECT_EQ(panel.LocalPosition(), (Vec3{0, 0, 0}));
}

TEST(EngineTweens, EndlessTweensEndWithTheirObjectAndSpareItsSuccessor) {
  Bound b;
  fs::Engine& e = b.f.engine();
  // One object with a component (destroy notice) and one bare object (found
  // dead by the setter); a neighbour keeps shaking.
  fs::SceneObject withComponent = e.CreateObject("Shaker");
  withComponent.AddComponent<fs::RectTransform>();
  fs::SceneObject bare = e.CreateObject("Bare");
  fs::SceneObject neighbour = e.CreateObject("Neighbour");
  for (fs::SceneObject o : {withComponent, bare, neighbour})
    b.tweens.Tweens().ShakeScale(b.tweens.LocalScale(o), 0.5f, 0.2f).SetLoops(-1).SetUpdate(true);
  b.f.Simulate(0.2);
  ASSERT_EQ(b.tweens.Tweens().ActiveCount(), 3u);

  withComponent.Destroy();
  bare.Destroy();
  b.f.Step(2);
  EXPECT_EQ(b.tweens.Tweens().ActiveCount(), 1u);

  // A new object may take a freed slot: its tweens are its own.
  fs::SceneObject successor = e.CreateObject("Successor");
  successor.AddComponent<fs::RectTransform>();
  // Keys are compared after the old objects have died: equal keys would let their clean-up hit the
  // successor's tweens.
  EXPECT_NE(fs::EngineTweens::KeyOf(successor), fs::EngineTweens::KeyOf(withComponent));
  EXPECT_NE(fs::EngineTweens::KeyOf(successor), fs::EngineTweens::KeyOf(bare));
  b.tweens.Tweens().ScaleTo(b.tweens.LocalScale(successor), {2, 2, 2}, 0.5f);
  b.f.Simulate(0.6);
  EXPECT_EQ(successor.LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(b.tweens.Tweens().ActiveCount(), 1u);  // the neighbour
}

}  // namespace
