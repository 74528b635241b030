/*
 * Measures UI button effects by stepping an engine at 60 frames a second and comparing scale,
 * position or image state with the resting values. Element builds a button under a parent and
 * picks its effect before any test steps a frame. The looping effects are checked with game time
 * stopped, the blink with it running and then stopped. The press pulse is followed on the parent,
 * with and without a tween engine attached.
 */
#include "audio_ui/ui_action_manager_vx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "platform/tween/engine_tweens.h"
#include "support/engine_fixture.h"

namespace {

using fs::Vec3;
using fs::testing::EngineFixture;

// Takes the largest deviation on a single axis, not the vector's length: (-0.08, 0.05, 0) gives
// 0.08.
float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

struct Element {
  // Members are destroyed in reverse order, so being declared first makes this go last.
  fs::EngineTweens tweens;  // outlives the engine
  EngineFixture f;
  fs::SceneObject parent, object;
  fs::RectTransform* rect = nullptr;
  fs::Image* image = nullptr;
  UIActionManager_VX* action = nullptr;

  explicit Element(ActionType type, bool withTweens = true) {
    if (withTweens) tweens.Attach(f.engine());
    parent = f.engine().CreateObject("Buttons");
    object = f.engine().CreateObject("PlayBtn", parent);
    rect = object.AddComponent<fs::RectTransform>();
    // A non-zero resting place shows that effects move around it; the tests subtract 200 and 100
    // to get the offset.
    rect->anchoredPosition = {200, 100};
    image = object.AddComponent<fs::Image>();
    action = object.AddComponent<UIActionManager_VX>();
    action->actionType = type;  // read before the first frame
  }
};

TEST(UIActionManager, EffectsRunEndlesslyAndIgnoreTheTimeScale) {
  struct Case {
    ActionType type;
    bool movesScale;
    bool movesPosition;
    float largestOffset;  // of the value that moves
  } cases[] = {
      {ActionType::ShakeScale, true, false, 0.1f},
      {ActionType::ShakePosition, false, true, 0.1f},
      {ActionType::PUNCH, false, true, 10.0f},
      {ActionType::DONOTHING, false, false, 0},
      {static_cast<ActionType>(9), false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Element el(c.type);
    el.f.engine().SetTimeScale(0);
    // One frame lets the effect start before measuring begins.
    el.f.Step();
    float scaleOffset = 0, positionOffset = 0, lateMotion = 0;
    float punchY = 0;
    // Well past one play of each (2 s shakes, 0.8 s punch).
    for (int i = 0; i < 60 * 5; ++i) {
      el.f.Step();
      float s = MaxAbs(el.object.LocalScale() - Vec3::One());
      Vec3 p{el.rect->anchoredPosition.x - 200, el.rect->anchoredPosition.y - 100, 0};
      scaleOffset = std::max(scaleOffset, s);
      positionOffset = std::max(positionOffset, MaxAbs(p));
      punchY = std::max(punchY, std::fabs(p.y));
      // Only frames from 4 s on count here. A single 2 s shake or 0.8 s punch would be over by
      // then, so motion this late proves the effect repeats.
      if (i >= 60 * 4) lateMotion = std::max(lateMotion, std::max(s, MaxAbs(p)));
    }
    EXPECT_EQ(el.object.LocalPosition(), (Vec3{0, 0, 0}));  // UI moves by its rectangle
    EXPECT_EQ(scaleOffset > 0, c.movesScale);
    EXPECT_EQ(positionOffset > 0, c.movesPosition);
    EXPECT_EQ(lateMotion > 0, c.movesScale || c.movesPosition);
    float moved = std::max(scaleOffset, positionOffset);
    // The factor leaves room for float rounding. For the cases that do nothing the limit is 0, so
    // they must not move at all.
    EXPECT_LE(moved, c.largestOffset * 1.0001f);
    if (c.type == ActionType::PUNCH) {
      // The punch has to get beyond 5 units, or a barely visible one would pass.
      EXPECT_GT(moved, c.largestOffset * 0.5f);
      EXPECT_EQ(punchY, 0.0f);  // the punch is along x only
    }
  }
}

TEST(UIActionManager, BlinkFlipsTheImageEveryFifthOfASecondOfGameTime) {
  Element el(ActionType::BLINKEYE);
  int flips = 0;
  bool last = el.image->Enabled();
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      el.f.Step();
      if (el.image->Enabled() != last) {
        ++flips;
        last = el.image->Enabled();
      }
    }
  };
  // At 60 frames a second a fifth of a second is 12 frames, so the 60 frames after Start hold 5
  // flips.
  run(61);  // Start, then 1 s
  EXPECT_EQ(flips, 5);
  el.f.engine().SetTimeScale(0);
  // Two seconds of frames with game time stopped add no flip, unlike the looping effects, which
  // keep moving.
  run(120);
  EXPECT_EQ(flips, 5);
}

TEST(UIActionManager, PressPulseSwellsTheParentAndEachPressSnapsItBack) {
  Element el(ActionType::DONOTHING);
  el.f.Step();
  // The pulse acts on the parent, not on the button that carries the component.
  el.action->DoScale();
  el.f.Step(6);  // 0.1 s: the swell is done
  EXPECT_NEAR(el.parent.LocalScale().x, 1.01f, 1e-5f);
  el.f.Step(3);  // 0.15 s: pressed again while still swollen
  el.action->DoScale();
  el.f.Step(4);  // 0.217 s: the first press's reset came and went
  // The first press resets the scale about 0.2 s in. The second swell, begun at 0.15 s, must carry
  // on past that reset.
  EXPECT_GT(el.parent.LocalScale().x, 1.0f);
  el.f.Step(5);  // 0.3 s: the second swell has finished
  EXPECT_NEAR(el.parent.LocalScale().x, 1.01f, 1e-5f);
  el.f.Step(4);  // 0.367 s: its own reset
  EXPECT_EQ(el.parent.LocalScale(), Vec3::One());
  // Another half second shows that no leftover tween or reset touches the scale again.
  el.f.Step(30);
  EXPECT_EQ(el.parent.LocalScale(), Vec3::One());
}

TEST(UIActionManager, WithoutTweensNothingMovesButThePressStillResets) {
  Element el(ActionType::ShakeScale, /*withTweens=*/false);
  el.f.Step(30);
  EXPECT_EQ(el.object.LocalScale(), Vec3::One());
  // Nothing swells the parent without tweens, so it is enlarged by hand to make the reset visible.
  el.parent.SetLocalScale({1.01f, 1.01f, 1.01f});
  el.action->DoScale();
  // 13 frames are 0.217 s, just past the reset.
  el.f.Step(13);
  EXPECT_EQ(el.parent.LocalScale(), Vec3::One());
}

}  // namespace
