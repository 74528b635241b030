#include <gtest/gtest.h>

#include "platform/tween/tweener.h"
#include "tween_fixture.h"

namespace fs {
namespace {

TEST(Tweener, ScaleToReachesTargetExactlyAndCompletesOnce) {
  Tweener tweener;
  Box box{.value = {1, 1, 1}};
  int completions = 0;
  TweenHandle handle =
      tweener.ScaleTo(box.Target(), {1.01f, 1.01f, 1.01f}, 0.1f).OnComplete([&] { ++completions; });
  EXPECT_TRUE(handle.IsActive());
  EXPECT_EQ(box.sets, 0) << "creating a tween must not move the value yet";

  // 1/60 s frames do not add up to 0.1 exactly; the tween must still land on the target.
  tweener.Step(1.0f / 60, 1.0f / 60);
  EXPECT_GT(box.value.x, 1.0f);
  EXPECT_LT(box.value.x, 1.01f);
  for (int i = 0; i < 6; ++i) tweener.Step(1.0f / 60, 1.0f / 60);
  EXPECT_EQ(box.value, Vec3(1.01f, 1.01f, 1.01f));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(handle.IsActive());
  EXPECT_EQ(tweener.ActiveCount(), 0u);

  int setsAtEnd = box.sets;
  for (int i = 0; i < 10; ++i) tweener.Step(1.0f / 60, 1.0f / 60);
  EXPECT_EQ(box.sets, setsAtEnd);
  EXPECT_EQ(completions, 1);
}

TEST(Tweener, EveryEaseEndsExactlyOnAnAwkwardTarget) {
  const Vec3 from{0.1f, -3.3f, 1e4f};
  const Vec3 to{0.3f, 7.77f, -0.001f};
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(EaseName(ease));
    Tweener tweener;
    Box box{.value = from};
    tweener.MoveTo(box.Target(), to, 0.35f, ease);
    for (int i = 0; i < 30; ++i) tweener.Step(1.0f / 60, 1.0f / 60);
    EXPECT_EQ(box.value, to);
  }
}

TEST(Tweener, LoopsRestartOrYoyoAndEndOnTheRightValue) {
  struct Case {
    int loops;
    LoopType type;
    bool endsAtTarget;
  };
  const Case cases[] = {
      {1, LoopType::Restart, true}, {3, LoopType::Restart, true}, {2, LoopType::Yoyo, false},
      {3, LoopType::Yoyo, true},    {0, LoopType::Restart, true},
  };
  const Vec3 from{2, 0, 0};
  const Vec3 to{4, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    Tweener tweener;
    Box box{.value = from};
    int completions = 0;
    tweener.MoveTo(box.Target(), to, 1.0f, Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      ++completions;
    });
    int plays = c.loops < 1 ? 1 : c.loops;
    std::vector<float> firstLoop;
    for (int loop = 0; loop < plays; ++loop) {
      for (int frame = 1; frame <= 64; ++frame) {
        tweener.Step(kFrame, kFrame);
        if (loop == 0) {
          firstLoop.push_back(box.value.x);
        } else if (frame < 64) {
          // Restart replays the first loop; yoyo plays every second loop backwards.
          bool backwards = c.type == LoopType::Yoyo && loop % 2 == 1;
          float expected = backwards ? firstLoop[63 - frame] : firstLoop[frame - 1];
          ASSERT_FLOAT_EQ(box.value.x, expected) << "loop " << loop << " frame " << frame;
        }
      }
      EXPECT_EQ(completions, loop + 1 == plays ? 1 : 0) << "after loop " << loop;
    }
    EXPECT_EQ(box.value, c.endsAtTarget ? to : from);
  }
}

TEST(Tweener, LongFrameSpanningSeveralLoopsCompletesOnce) {
  Tweener tweener;
  Box box;
  int completions = 0;
  tweener.MoveTo(box.Target(), {1, 0, 0}, 0.1f, Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
  tweener.Step(10.0f, 10.0f);
  EXPECT_EQ(box.value, Vec3(1, 0, 0));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(box.sets, 1);

  // An endless tween stepped by a huge delta stays on its path and does not spin.
  Box endless;
  tweener.MoveTo(endless.Target(), {1, 0, 0}, 0.1f, Ease::Linear).SetLoops(-1);
  tweener.Step(1e7f, 1e7f);
  EXPECT_GE(endless.value.x, 0.0f);
  EXPECT_LE(endless.value.x, 1.0f);
  EXPECT_EQ(tweener.ActiveCount(), 1u);
}

TEST(Tweener, ZeroDurationJumpsToTheEndEvenWhenEndless) {
  Tweener tweener;
  Box box;
  int completions = 0;
  tweener.MoveTo(box.Target(), {5, 6, 7}, 0.0f).SetLoops(-1).OnComplete([&] { ++completions; });
  tweener.Step(kFrame, kFrame);
  EXPECT_EQ(box.value, Vec3(5, 6, 7));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweener.ActiveCount(), 0u);
}

TEST(Tweener, IndependentTweenUsesUnscaledTimeAndRunsAtTimeScaleZero) {
  Tweener tweener;
  Box scaled;
  Box unscaled;
  tweener.MoveTo(scaled.Target(), {1, 0, 0}, 1.0f, Ease::Linear);
  tweener.MoveTo(unscaled.Target(), {1, 0, 0}, 1.0f, Ease::Linear).SetUpdate(true);

  // Time scale 0: the game delta is 0 but real time goes on.
  for (int i = 0; i < 16; ++i) tweener.Step(0.0f, kFrame);
  EXPECT_EQ(scaled.sets, 0);
  EXPECT_EQ(scaled.value, Vec3());
  EXPECT_FLOAT_EQ(unscaled.value.x, 0.25f);

  // Time scale 4: each follows its own delta.
  tweener.Step(4 * kFrame, kFrame);
  EXPECT_FLOAT_EQ(scaled.value.x, 4 * kFrame);
  EXPECT_FLOAT_EQ(unscaled.value.x, 0.25f + kFrame);

  // A negative delta (clock hiccup) moves nothing back.
  tweener.Step(-1.0f, -1.0f);
  EXPECT_FLOAT_EQ(scaled.value.x, 4 * kFrame);
  EXPECT_FLOAT_EQ(unscaled.value.x, 0.25f + kFrame);
}

TEST(Tweener, LaterTweenOnTheSameTargetHasTheLastWord) {
  // Two presses of a pulse button: both tweens run, the newer one's value shows.
  Tweener tweener;
  Box other;
  TweenHandle first = tweener.MoveTo(other.Target(), {1, 0, 0}, 1.0f);
  Box box{.value = {1, 1, 1}};
  tweener.ScaleTo(box.Target(), {2, 2, 2}, 1.0f, Ease::Linear);
  // Frees the lowest slot, which the newest tween will reuse.
  first.Kill();
  tweener.Step(0.5f, 0.5f);
  tweener.ScaleTo(box.Target(), {3, 3, 3}, 1.0f, Ease::Linear);
  tweener.Step(0.25f, 0.25f);
  // The newest started at 1.5 (the value when it was made) and heads for 3.
  EXPECT_FLOAT_EQ(box.value.x, 1.5f + 1.5f * 0.25f);
}

}  // namespace
}  // namespace fs
