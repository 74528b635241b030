/*
 * Checks EaseValue over all of kAllEases for its end values, clamping and smoothness, then pins
 * single points of chosen curves. The first two tests loop over that list, so a curve added to it
 * is covered without new code. The midpoint table and the overshoot checks must be extended by
 * hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/ease.h"

namespace fs {
namespace {

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClamps) {
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(EaseName(ease));
    EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(ease, 7.0f), 1.0f);
    EXPECT_EQ(EaseValue(ease, std::nanf("")), 0.0f);
  }
}

TEST(Ease, CurvesAreContinuous) {
  // A piecewise curve with a wrong constant shows up as a jump between
  // neighbouring samples.
  constexpr int kSamples = 2000;
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(EaseName(ease));
    float previous = EaseValue(ease, 0.0f);
    for (int i = 1; i <= kSamples; ++i) {
      float value = EaseValue(ease, static_cast<float>(i) / kSamples);
      // Neighbouring samples are 1/2000 apart, so the limit of 0.02 lets a slope of up to 40
      // through.
      ASSERT_LT(std::fabs(value - previous), 0.02f) << "at t=" << static_cast<float>(i) / kSamples;
      previous = value;
    }
  }
}

TEST(Ease, KnownMidpointsAndOvershoot) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // InOutQuad at 0.25 gives 2 * 0.25 * 0.25 = 0.125; OutBounce first touches its end at 1 / 2.75.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f}, {Ease::InOutCubic, 0.5f, 0.5f},  {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.5f, 0.5f},  {Ease::InOutBack, 0.5f, 0.5f},   {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
  }
  // The back curves pass their end on the way; the in-back one first dips below 0.
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
}  // namespace fs
