/*
 * Follows a sliding panel's anchored position frame by frame. Panel builds one at a known rest
 * place on a 1280 by 720 screen; showing it moves it one screen away, and stepping the engine
 * eases it back. The tests compare single frames with the easing formula, then check closing and
 * reopening, where the target and the current place no longer match the original rest position.
 */
#include "audio_ui/ui_slide_in_vx.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace {

using fs::Vec2;
using fs::testing::EngineFixture;

// The two coordinates differ and neither is zero, so a mixed-up axis or a target of zero would
// show.
constexpr Vec2 kRest{100, 50};
constexpr float kW = 1280, kH = 720;

struct Panel {
  EngineFixture f;
  fs::SceneObject object;
  fs::RectTransform* rect = nullptr;
  UI_SlideIn_VX* slide = nullptr;

  explicit Panel(SlideType type, float smooth = 0.2f) {
    // The screen size has to be set before the panel is shown, because the starting offset is a
    // full screen width or height.
    f.engine().GetScreen().width = int(kW);
    f.engine().GetScreen().height = int(kH);
    // Made hidden so the scene settings are in place before it is created.
    object = f.engine().CreateObject("Panel");
    object.SetActive(false);
    rect = object.AddComponent<fs::RectTransform>();
    rect->anchoredPosition = kRest;
    slide = object.AddComponent<UI_SlideIn_VX>();
    slide->slideType = type;
    slide->smooth = smooth;
    object.SetActive(true);
  }
  Vec2 Pos() const { return rect->anchoredPosition; }
  // No frame runs between hiding and showing, so the panel restarts from exactly where it stood.
  void Reopen() {
    object.SetActive(false);
    object.SetActive(true);
  }
};

TEST(SlideIn, EachEdgeStartsOneScreenAwayAndEasesInAlongItsAxis) {
  // FrameShare gives the part of the remaining distance covered in one frame: 0.104 for a
  // smoothing of 0.2.
  const float f = UI_SlideIn_VX::FrameShare(0.2f);
  EXPECT_NEAR(f, 0.104f, 1e-6f);
  struct Case {
    SlideType type;
    Vec2 start;
    bool alongY;
  } cases[] = {
      {SlideType::FromBottom, {kRest.x, kRest.y - kH}, true},
      {SlideType::FromTop, {kRest.x, kRest.y + kH}, true},
      {SlideType::FromLeft, {kRest.x - kW, kRest.y}, false},
      {SlideType::FromRight, {kRest.x + kW, kRest.y}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Panel p(c.type);
    EXPECT_EQ(p.Pos(), c.start);
    // The slide ignores the time scale (it runs on pause screens).
    p.f.engine().SetTimeScale(0);
    p.f.Step();
    // From the bottom the start is 50 - 720 = -670, so one frame leads to 50 * 0.104 - 670 * 0.896
    // = -595.12.
    Vec2 expected = c.alongY ? Vec2{kRest.x, kRest.y * f + c.start.y * (1 - f)}
                             : Vec2{kRest.x * f + c.start.x * (1 - f), kRest.y};
    EXPECT_NEAR(p.Pos().x, expected.x, 1e-3f);
    EXPECT_NEAR(p.Pos().y, expected.y, 1e-3f);
    // After 121 frames in all, the distance left is about 0.002 even for the 1280 wide slides,
    // well within the tolerance.
    p.f.Step(120);
    EXPECT_NEAR(p.Pos().x, kRest.x, 1e-2f);
    EXPECT_NEAR(p.Pos().y, kRest.y, 1e-2f);
  }
}

TEST(SlideIn, SmoothingIsClampedFullAtOneAndStillAtZero) {
  struct Case {
    float smooth;
    float afterOneFrameY;
  } cases[] = {
      {1.0f, kRest.y},
      {7.0f, kRest.y},
      {0.0f, kRest.y - kH},
      {-0.5f, kRest.y - kH},
      {std::nanf(""), kRest.y - kH},
  };
  // A smoothing of 1 or more arrives in the first frame. Zero, negative and NaN values leave the
  // panel at -670, and the further 60 frames show that neither outcome drifts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.smooth);
    Panel p(SlideType::FromBottom, c.smooth);
    p.f.Step();
    EXPECT_EQ(p.Pos(), (Vec2{kRest.x, c.afterOneFrameY}));
    p.f.Step(60);
    EXPECT_EQ(p.Pos(), (Vec2{kRest.x, c.afterOneFrameY}));
  }
}

TEST(SlideIn, CloseSendsVerticalPanelsUpAndLeavesHorizontalOnesWhereTheyAre) {
  Panel up(SlideType::FromBottom, 0.5f);
  up.f.Step(60);
  up.slide->CloseWindow();
  up.f.Step(60);
  // The closed place is 1.25 * 720 = 900, measured from zero and not from the rest height of 50. A
  // panel that came from the bottom therefore leaves over the top.
  EXPECT_NEAR(up.Pos().y, 1.25f * kH, 1e-2f);
  EXPECT_EQ(up.Pos().x, kRest.x);

  Panel side(SlideType::FromLeft, 0.5f);
  side.f.Step(60);
  Vec2 before = side.Pos();
  side.slide->CloseWindow();
  side.f.Step(60);
  EXPECT_EQ(side.Pos(), before);
}

TEST(SlideIn, ReopeningStartsFromWhereThePanelStandsAndKeepsTheClosedTarget) {
  // Closed, then shown again: one screen below the closed place, and back up
  // to it, since nothing restores the first target.
  Panel p(SlideType::FromBottom, 0.5f);
  p.f.Step(60);
  p.slide->CloseWindow();
  p.f.Step(60);
  p.Reopen();
  // 900 - 720 = 180: the starting offset is taken from the closed place, not from the rest place.
  EXPECT_NEAR(p.Pos().y, 1.25f * kH - kH, 1e-2f);
  p.f.Step(60);
  EXPECT_NEAR(p.Pos().y, 1.25f * kH, 1e-2f);

  // Shown again before it has arrived: the offset adds to the unfinished place.
  Panel q(SlideType::FromRight, 0.2f);
  // Three frames leave 1280 * 0.896^3, about 921, so the panel stands near x = 1021.
  q.f.Step(3);
  float midway = q.Pos().x;
  // Guards the premise: a panel that had already arrived would not show the offset being added to
  // an unfinished place.
  ASSERT_GT(midway, kRest.x + 1);
  q.Reopen();
  EXPECT_EQ(q.Pos().x, midway + kW);
}

}  // namespace
