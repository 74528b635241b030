#include "platform/physics/touch_tracker.h"

#include <gtest/gtest.h>

namespace fs {
namespace {

constexpr ColliderId kA{1, 1}, kB{2, 1}, kC{3, 1};

TEST(TouchTracker, ManyPointsOverManyStepsBeginOnceAndEndOnce) {
  TouchTracker t;
  t.Observe(kA, kB, true, 7);
  t.Observe(kA, kB, true, 8);
  auto first = t.Resolve();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].begins);
  EXPECT_EQ(first[0].payload, 7u);
  for (int i = 0; i < 5; ++i) {
    t.Observe(kA, kB, i % 2 == 0, 0);
    EXPECT_TRUE(t.Resolve().empty());
  }
  auto last = t.Resolve();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_FALSE(last[0].begins);
  EXPECT_TRUE(t.Resolve().empty());
}

TEST(TouchTracker, NearPointsHoldATouchButNeverStartOne) {
  TouchTracker t;
  t.Observe(kA, kB, false, 0);
  EXPECT_TRUE(t.Resolve().empty());
  EXPECT_FALSE(t.IsTouching(kA, kB));
}

TEST(TouchTracker, ForgetEndsSilentlyAndOrderIsByPair) {
  TouchTracker t;
  t.Observe(kC, kA, true, 0);
  t.Observe(kA, kC, true, 0);
  t.Observe(kA, kB, true, 0);
  auto begun = t.Resolve();
  ASSERT_EQ(begun.size(), 3u);
  EXPECT_EQ(begun[0].pair.second, kB);
  EXPECT_EQ(begun[1].pair.second, kC);
  EXPECT_EQ(begun[2].pair.first, kC);
  t.Forget(kC);
  t.Observe(kA, kB, true, 0);
  EXPECT_TRUE(t.Resolve().empty());  // nothing ends for the forgotten pairs
  EXPECT_EQ(t.HeldCount(), 1u);
}

}  // namespace
}  // namespace fs

namespace fs {
namespace {

TEST(TouchTracker, LingerKeepsATouchThroughShortGaps) {
  TouchTracker t(2);
  t.Observe(kA, kB, true, 0);
  ASSERT_EQ(t.Resolve().size(), 1u);
  EXPECT_TRUE(t.Resolve().empty());  // one step unseen
  t.Observe(kA, kB, true, 0);
  EXPECT_TRUE(t.Resolve().empty()) << "seen again within the linger: the same touch";
  EXPECT_TRUE(t.Resolve().empty());
  EXPECT_TRUE(t.Resolve().empty());
  auto ended = t.Resolve();  // the third step unseen ends it
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FALSE(ended[0].begins);
}

}  // namespace
}  // namespace fs
