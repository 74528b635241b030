/*
 * Steps shakes and punches frame by frame against a recording Box and checks the shape of the
 * motion: its bounds, fading, direction, number of swings and exact return to the start. Most
 * tests collect one value per frame with RecordOnce and then measure the list. Frames last 1/64 s
 * and durations are whole numbers of frames, so the last step lands on the end and positions can
 * be compared with exact equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/tween/tweener.h"
#include "tween_fixture.h"

namespace fs {
namespace {

struct LoopCase {
  std::string name;
  float durationSeconds;  // a whole number of frames
  float maxOffset;
  // Starts a single play of the effect; the test adds endless looping and real-time update to the
  // returned handle, so the cases differ only in the effect itself.
  std::function<TweenHandle(Tweener&, Box&)> start;
};

TEST(ShakeAndPunch, EndlessLoopsStayInBoundsAndReturnExactlyToStartWithoutDrift) {
  const std::vector<LoopCase> cases = {
      {"scale shake", 2.0f, 0.1f,
       [](Tweener& t, Box& b) { return t.ShakeScale(b.Target(), 2.0f, 0.1f, 10, 90.0f, true); }},
      {"position shake", 0.5f, 5.0f,
       [](Tweener& t, Box& b) { return t.ShakePosition(b.Target(), 0.5f, 5.0f, 20, 180.0f, false, false); }},
      {"punch", 0.75f, 10.0f,
       [](Tweener& t, Box& b) { return t.PunchPosition(b.Target(), {10, 0, 0}, 0.75f, 10, 1.0f, false); }},
  };
  const Vec3 origin{3.25f, -2.0f, 0.5f};
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tweener tweener;
    Box box{.value = origin};
    c.start(tweener, box).SetLoops(-1).SetUpdate(true);
    // The division is exact for these durations: 2 s gives 128 frames, 0.5 s gives 32 and 0.75 s
    // gives 48. A fraction would be cut off and the end-of-loop check would fall on the wrong
    // frame.
    const int framesPerLoop = static_cast<int>(c.durationSeconds / kFrame);
    std::vector<Vec3> firstLoop;
    float largest = 0;
    for (int loop = 0; loop < 10; ++loop) {
      for (int frame = 1; frame <= framesPerLoop; ++frame) {
        // Time scale 0, as in a paused menu: these effects keep going.
        tweener.Step(0.0f, kFrame);
        float offset = Distance(box.value, origin);
        largest = std::max(largest, offset);
        ASSERT_LE(offset, c.maxOffset * 1.0001f) << "loop " << loop << " frame " << frame;
        if (loop == 0) {
          firstLoop.push_back(box.value);
        } else {
          // Frames count from 1 and the list from 0. Exact equality with the first loop catches
          // drift that a tolerance would let build up slowly.
          ASSERT_EQ(box.value, firstLoop[frame - 1]) << "loop " << loop << " frame " << frame;
        }
      }
      ASSERT_EQ(box.value, origin) << "end of loop " << loop;
    }
    // It really moved, and most of the way out.
    EXPECT_GT(largest, 0.5f * c.maxOffset);
    EXPECT_EQ(tweener.ActiveCount(), 1u);
  }
}

// Largest distance from `origin` of the values set while the shake's
// progress lies in [from, to).
float LargestOffset(const std::vector<Vec3>& values, Vec3 origin, float from, float to) {
  float largest = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    // Value i was recorded after i + 1 steps, so the last one has t = 1 and falls outside a range
    // ending at 1. With 128 values, [0.9, 1) covers steps 116 to 127 and leaves out the return to
    // the start.
    float t = static_cast<float>(i + 1) / static_cast<float>(values.size());
    if (t >= from && t < to) largest = std::max(largest, Distance(values[i], origin));
  }
  return largest;
}

// Plays the tween for its duration and returns the value after each frame, so the starting value
// is not in the list and the last entry is the end value. The duration must be a whole number of
// frames, or the cut-off fraction leaves the tween unfinished.
std::vector<Vec3> RecordOnce(Tweener& tweener, Box& box, float durationSeconds) {
  std::vector<Vec3> values;
  int frames = static_cast<int>(durationSeconds / kFrame);
  for (int i = 0; i < frames; ++i) {
    tweener.Step(kFrame, kFrame);
    values.push_back(box.value);
  }
  return values;
}

TEST(ShakeAndPunch, FadeOutShrinksTheShakeTowardsTheEnd) {
  for (bool fadeOut : {true, false}) {
    SCOPED_TRACE(fadeOut ? "fade out" : "no fade");
    Tweener tweener;
    Box box{.value = {1, 1, 1}};
    int completions = 0;
    tweener.ShakeScale(box.Target(), 2.0f, 0.1f, 10, 90.0f, fadeOut).OnComplete([&] { ++completions; });
    std::vector<Vec3> values = RecordOnce(tweener, box, 2.0f);
    // The limits are shares of the strength 0.1: early on the shake must pass 70% of it, and a
    // faded one must stay below 20% in the last tenth.
    EXPECT_GT(LargestOffset(values, {1, 1, 1}, 0.0f, 0.2f), 0.07f);
    float late = LargestOffset(values, {1, 1, 1}, 0.9f, 1.0f);
    if (fadeOut) {
      EXPECT_LT(late, 0.02f);
    } else {
      EXPECT_GT(late, 0.07f);
    }
    EXPECT_EQ(box.value, Vec3(1, 1, 1));
    EXPECT_EQ(completions, 1);
  }
}

TEST(ShakeAndPunch, RandomnessZeroShakesAlongOneLineWithVibratoSwings) {
  // Vibrato counts swings per second; with no randomness each swing reverses
  // the one before, so the value crosses the start between every two of the
  // swings except the last, which comes home.
  struct Case {
    float durationSeconds;
    int vibrato;
  };
  for (const Case& c : {Case{2.0f, 10}, Case{2.0f, 4}, Case{1.0f, 3}}) {
    SCOPED_TRACE(testing::Message() << c.durationSeconds << " s, vibrato " << c.vibrato);
    Tweener tweener(11);
    const Vec3 origin{0, 0, 0};
    Box box{.value = origin};
    tweener.ShakePosition(box.Target(), c.durationSeconds, 1.0f, c.vibrato, 0.0f, false, false);
    std::vector<Vec3> values = RecordOnce(tweener, box, c.durationSeconds);
    // The first recorded value sets the direction of the line, so the shake must already have
    // moved after one frame. As the axis has length 1, the length of the cross product below is
    // the distance from the line.
    Vec3 axis = Normalize(values.front());
    int crossings = 0;
    float previous = 0;
    for (const Vec3& v : values) {
      EXPECT_LT(Length(Cross(v, axis)), 1e-4f) << "left the line";
      float along = Dot(v, axis);
      // A value exactly on the start has no side. It is skipped and the last non-zero side kept,
      // so passing through zero still counts as one crossing.
      if (along != 0 && previous != 0 && (along > 0) != (previous > 0)) ++crossings;
      if (along != 0) previous = along;
    }
    // For 2 s at vibrato 10 there are 20 swings with 19 gaps between them; the last swing only
    // comes home, which leaves 18 crossings.
    EXPECT_EQ(crossings, static_cast<int>(std::lround(c.durationSeconds * c.vibrato)) - 2);
  }

  // Full randomness leaves the line.
  Tweener tweener(11);
  Box box;
  tweener.ShakePosition(box.Target(), 2.0f, 1.0f, 10, 180.0f, false, false);
  std::vector<Vec3> values = RecordOnce(tweener, box, 2.0f);
  Vec3 axis = Normalize(values.front());
  float widest = 0;
  for (const Vec3& v : values) widest = std::max(widest, Length(Cross(v, axis)));
  EXPECT_GT(widest, 0.3f);
}

TEST(ShakeAndPunch, AxisStrengthAndSnapping) {
  Tweener tweener;
  const Vec3 origin{100.5f, 40.25f, 7.0f};
  Box planar{.value = origin};
  Box snapped{.value = origin};
  tweener.ShakePosition(planar.Target(), 1.0f, Vec3{20, 20, 0}, 10, 90.0f, false, true);
  tweener.ShakePosition(snapped.Target(), 1.0f, 20.0f, 10, 90.0f, true, true);
  bool movedInPlane = false;
  // One second is 64 frames. The loop stops one short because the final step restores the
  // unrounded start, 100.5 in x, which would fail the whole-number check.
  for (int i = 0; i < 63; ++i) {
    tweener.Step(kFrame, kFrame);
    ASSERT_EQ(planar.value.z, origin.z) << "an axis with no strength moved";
    movedInPlane |= planar.value.x != origin.x && planar.value.y != origin.y;
    for (float component : {snapped.value.x, snapped.value.y, snapped.value.z})
      ASSERT_EQ(component, std::round(component)) << "snapping left a fraction";
  }
  EXPECT_TRUE(movedInPlane);
  tweener.Step(kFrame, kFrame);
  // The end is the untouched start, fraction and all.
  EXPECT_EQ(snapped.value, origin);
  EXPECT_EQ(planar.value, origin);
}

TEST(ShakeAndPunch, PunchStrikesOutThenSpringsBackByElasticity) {
  struct Case {
    float elasticity;
    float lowestBack;   // the deepest swing back past the start, along the punch
    float highestBack;
  };
  const Vec3 origin{100, 20, 0};
  // The punch is 10 long, so elasticity 0.5 may swing back at most 5 and must reach at least 3. At
  // elasticity 0 the lowest value is about 0, since the list ends on the start itself.
  for (const Case& c : {Case{0.0f, -1e-4f, 1e-4f}, Case{0.5f, -5.0f, -3.0f}, Case{1.0f, -10.0f, -7.0f}}) {
    SCOPED_TRACE(testing::Message() << "elasticity " << c.elasticity);
    Tweener tweener;
    Box box{.value = origin};
    int completions = 0;
    tweener.PunchPosition(box.Target(), {10, 0, 0}, 1.0f, 10, c.elasticity, false).OnComplete([&] {
      ++completions;
    });
    std::vector<Vec3> values = RecordOnce(tweener, box, 1.0f);
    EXPECT_GT(values.front().x, origin.x) << "the first move heads towards the punch";
    float out = -1e9f;
    float back = 1e9f;
    for (const Vec3& v : values) {
      out = std::max(out, v.x - origin.x);
      back = std::min(back, v.x - origin.x);
      // The punch points along x only, so the other axes must keep their exact values.
      ASSERT_EQ(v.y, origin.y);
      ASSERT_EQ(v.z, origin.z);
    }
    EXPECT_NEAR(out, 10.0f, 0.1f);
    EXPECT_GE(back, c.lowestBack);
    EXPECT_LE(back, c.highestBack);
    EXPECT_EQ(box.value, origin);
    EXPECT_EQ(completions, 1);
  }
}

TEST(ShakeAndPunch, SameSeedGivesTheSameShakeAndAnotherSeedDoesNot) {
  auto run = [](Tweener& tweener) {
    // The setters point at these local boxes, so both shakes must be over before the function
    // returns. Their 1 s fits the 64 steps below, and the same tweener can then be run again.
    Box position;
    Box scale{.value = {1, 1, 1}};
    tweener.ShakePosition(position.Target(), 1.0f, 3.0f, 12, 90.0f, false, true);
    tweener.ShakeScale(scale.Target(), 1.0f, 0.2f, 8, 45.0f, true);
    std::vector<Vec3> values;
    for (int i = 0; i < 64; ++i) {
      tweener.Step(kFrame, kFrame);
      values.push_back(position.value);
      values.push_back(scale.value);
    }
    return values;
  };
  Tweener a(7);
  Tweener b(7);
  Tweener c(8);
  std::vector<Vec3> first = run(a);
  EXPECT_EQ(first, run(b));
  EXPECT_NE(first, run(c));
  // Reseeding a tweener that has already been used must give the same sequence as a new one built
  // with that seed.
  c.SetSeed(7);
  EXPECT_EQ(first, run(c));
}

}  // namespace
}  // namespace fs
