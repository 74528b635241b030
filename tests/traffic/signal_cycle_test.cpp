// The signal cycle: main green, amber, all red, cross green, amber, all red.

#include <gtest/gtest.h>

#include "traffic/signal_cycle.h"

namespace traffic {
namespace {

TEST(SignalCycle, RunsThroughItsPhasesInOrderForBothStreets) {
  const SignalTimings t{10, 3, 2, 6, 0};  // a cycle of 26 s
  ASSERT_FLOAT_EQ(CycleSeconds(t), 26.0f);
  struct Case {
    float seconds;
    Aspect main, cross;
  } cases[] = {
      {0.0f, Aspect::Green, Aspect::Red},   {9.9f, Aspect::Green, Aspect::Red},
      {10.0f, Aspect::Amber, Aspect::Red},  {12.9f, Aspect::Amber, Aspect::Red},
      {13.0f, Aspect::Red, Aspect::Red},    {14.9f, Aspect::Red, Aspect::Red},
      {15.0f, Aspect::Red, Aspect::Green},  {20.9f, Aspect::Red, Aspect::Green},
      {21.0f, Aspect::Red, Aspect::Amber},  {23.9f, Aspect::Red, Aspect::Amber},
      {24.0f, Aspect::Red, Aspect::Red},    {26.0f, Aspect::Green, Aspect::Red},
      {26.0f * 40 + 16, Aspect::Red, Aspect::Green},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AspectAt(t, Axis::Main, c.seconds), c.main) << c.seconds;
    EXPECT_EQ(AspectAt(t, Axis::Cross, c.seconds), c.cross) << c.seconds;
  }
}

TEST(SignalCycle, TheOffsetShiftsTheCycleAndBothStreetsNeverGoTogether) {
  SignalTimings t{14, 4, 2, 7, 20};
  EXPECT_EQ(AspectAt(t, Axis::Cross, 0.0f), Aspect::Green);  // 20 s in: cross green
  for (float s = 0; s < 200; s += 0.05f)
    ASSERT_TRUE(AspectAt(t, Axis::Main, s) == Aspect::Red || AspectAt(t, Axis::Cross, s) == Aspect::Red) << s;
  // A cycle of no length never shows green.
  EXPECT_EQ(AspectAt(SignalTimings{0, 0, 0, 0, 0}, Axis::Main, 5.0f), Aspect::Red);
}

}  // namespace
}  // namespace traffic
