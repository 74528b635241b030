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

namespace fs {
namespace {

// Pairs set aside at rest are held, raise nothing and are not asked about again
// until one of their colliders is woken; then they are judged as Resolve would.
TEST(TouchTracker, PairsAtRestAreSetAsideUntilAColliderOfTheirsWakes) {
  TouchTracker t;
  int asked = 0;
  bool still = true;
  auto unchanged = [&](const TouchTracker::Pair&) {
    ++asked;
    return still;
  };
  t.Observe(kA, kB, true, 0);
  ASSERT_EQ(t.ResolveSettling(unchanged).size(), 1u);
  EXPECT_TRUE(t.ResolveSettling(unchanged).empty());
  EXPECT_EQ(asked, 1) << "asked once, then set aside";
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(t.ResolveSettling(unchanged).empty());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(t.IsTouching(kA, kB));
  EXPECT_EQ(t.HeldCount(), 1u);

  t.Wake(kC);  // not one of its colliders
  EXPECT_TRUE(t.ResolveSettling(unchanged).empty());
  EXPECT_EQ(asked, 1);
  t.Wake(kB);  // woken and seen again: the same touch
  t.Observe(kA, kB, true, 0);
  EXPECT_TRUE(t.ResolveSettling(unchanged).empty());
  EXPECT_TRUE(t.ResolveSettling(unchanged).empty());
  EXPECT_EQ(asked, 2) << "unseen the step after: asked, and set aside again";

  still = false;
  t.Wake(kA);  // woken and changed: the touch ends
  auto ended = t.ResolveSettling(unchanged);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FALSE(ended[0].begins);
  EXPECT_EQ(t.HeldCount(), 0u);

  // Forgetting a collider drops its pairs at rest silently; WakeAll brings all back.
  still = true;
  t.Observe(kA, kB, true, 0);
  t.Observe(kB, kC, true, 0);
  ASSERT_EQ(t.ResolveSettling(unchanged).size(), 2u);
  EXPECT_TRUE(t.ResolveSettling(unchanged).empty());
  t.Forget(kC);
  EXPECT_EQ(t.HeldCount(), 1u);
  still = false;
  t.WakeAll();
  ended = t.ResolveSettling(unchanged);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].pair, (TouchTracker::Pair{kA, kB}));
}

// Set aside or asked every step, the same transitions in the same order, when every
// collider whose pairs may have changed is woken: many pairs, colliders at rest or
// not at random, points near or touching, a linger.
TEST(TouchTracker, SettingPairsAsideChangesNoTransition) {
  TouchTracker asked(2), settling(2);
  uint32_t rng = 12345;
  auto next = [&rng] {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
  };
  constexpr uint32_t kColliders = 12;
  std::vector<bool> stillNow(kColliders + 1, true);
  auto id = [](uint32_t i) { return ColliderId{i, 1}; };
  auto unchanged = [&](const TouchTracker::Pair& p) { return stillNow[p.first.index] && stillNow[p.second.index]; };
  size_t transitions = 0;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    for (uint32_t c = 1; c <= kColliders; ++c) stillNow[c] = next() % 5 != 0;
    // Only pairs with a collider not at rest are looked at, as the world does.
    for (int k = 0; k < 6; ++k) {
      uint32_t a = 1 + next() % kColliders, b = 1 + next() % kColliders;
      if (a == b || (stillNow[a] && stillNow[b])) continue;
      if (b < a) std::swap(a, b);
      const bool canBegin = next() % 3 != 0;
      asked.Observe(id(a), id(b), canBegin, uint32_t(step));
      settling.Observe(id(a), id(b), canBegin, uint32_t(step));
    }
    if (step % 500 == 250)
      settling.WakeAll();
    else
      for (uint32_t c = 1; c <= kColliders; ++c)
        if (!stillNow[c]) settling.Wake(id(c));
    if (step % 700 == 0) {
      asked.Forget(id(3));
      settling.Forget(id(3));
    }
    const auto expected = asked.Resolve(unchanged);
    const auto got = settling.ResolveSettling(unchanged);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].pair, expected[i].pair);
      EXPECT_EQ(got[i].begins, expected[i].begins);
      EXPECT_EQ(got[i].payload, expected[i].payload);
    }
    transitions += got.size();
    ASSERT_EQ(settling.HeldCount(), asked.HeldCount());
  }
  EXPECT_GT(transitions, 100u) << "the sequence exercises begins and ends";
}

}  // namespace
}  // namespace fs
