/*
 * Checks what happens when tweens are killed, created or completed while Step is still running,
 * and what handles do once their tween or Tweener is gone. Hooks in Box::onSet and OnComplete call
 * back into the tweener from inside a step. The setter counts then show which tweens were still
 * called and in which step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/tween/tweener.h"
#include "tween_fixture.h"

namespace fs {
namespace {

TEST(TweenLifetime, TweenKilledInsideItsOwnSetterIsNeverCalledAgain) {
  Tweener tweener;
  Box box;
  int completions = 0;
  TweenHandle handle;
  box.onSet = [&] {
    // Box counts the call before running the hook, so the kill happens within the third call. At
    // 1/64 s per frame the 0.1 s tween would need seven steps, so it is cut off before its end.
    if (box.sets == 3) handle.Kill();
  };
  handle = tweener.MoveTo(box.Target(), {1, 0, 0}, 0.1f).OnComplete([&] { ++completions; });
  for (int i = 0; i < 20; ++i) tweener.Step(kFrame, kFrame);
  EXPECT_EQ(box.sets, 3);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(handle.IsActive());
  EXPECT_EQ(tweener.ActiveCount(), 0u);

  // The setter's own captured state is used after the kill: the tween's
  // storage must outlive the call that killed it (ASan checks this).
  TweenHandle selfKilling;
  auto calls = std::make_shared<int>(0);
  TweenTarget target{0, [] { return Vec3{}; }, [&selfKilling, calls](Vec3) {
                       selfKilling.Kill();
                       ++*calls;
                     }};
  selfKilling = tweener.MoveTo(target, {1, 0, 0}, 1.0f);
  // Drops the test's own copy of the setter, so that its captures are not kept alive from here
  // when the setter kills its tween. The count itself survives through the shared pointer.
  target = {};
  tweener.Step(kFrame, kFrame);
  tweener.Step(kFrame, kFrame);
  EXPECT_EQ(*calls, 1);

  // Killed on its very last step: the final value is set, but no completion.
  Box last;
  TweenHandle lastHandle;
  last.onSet = [&] { lastHandle.Kill(); };
  // With a duration of zero the first step is also the last, so the kill comes between the final
  // set and the completion.
  lastHandle = tweener.MoveTo(last.Target(), {1, 0, 0}, 0.0f).OnComplete([&] { ++completions; });
  tweener.Step(kFrame, kFrame);
  EXPECT_EQ(completions, 0);
}

TEST(TweenLifetime, SetterKillingAnotherTweenOrAllStopsThemWithinTheSameStep) {
  Tweener tweener;
  Box a;
  Box b;
  Box c;
  TweenHandle hb;
  // Tweens are stepped in the order they were made, so a's setter runs before b has had its turn.
  a.onSet = [&] { hb.Kill(); };
  tweener.MoveTo(a.Target(), {1, 0, 0}, 1.0f);
  hb = tweener.MoveTo(b.Target(), {1, 0, 0}, 1.0f);
  tweener.MoveTo(c.Target(), {1, 0, 0}, 1.0f);
  tweener.Step(kFrame, kFrame);
  EXPECT_EQ(b.sets, 0) << "b was killed earlier in the step than its turn";
  EXPECT_EQ(c.sets, 1);
  EXPECT_EQ(tweener.ActiveCount(), 2u);

  c.onSet = [&] { tweener.KillAll(); };
  a.onSet = nullptr;
  tweener.Step(kFrame, kFrame);
  EXPECT_EQ(tweener.ActiveCount(), 0u);
  tweener.Step(kFrame, kFrame);
  // The second step still reached a before c killed everything; the third reached nobody, so both
  // counts stay at 2.
  EXPECT_EQ(a.sets, 2);
  EXPECT_EQ(c.sets, 2);
}

TEST(TweenLifetime, TweensStartedDuringStepWaitForTheNextStep) {
  Tweener tweener;
  Box source;
  // Each box is allocated on its own because its setter keeps a pointer to it, and growing a
  // vector of plain boxes would move them.
  std::vector<std::unique_ptr<Box>> spawned;
  std::vector<TweenHandle> handles;
  // Enough new tweens from inside a setter to force the storage to grow
  // while the step is walking it.
  source.onSet = [&] {
    if (source.sets != 1) return;
    for (int i = 0; i < 200; ++i) {
      spawned.push_back(std::make_unique<Box>());
      handles.push_back(tweener.MoveTo(spawned.back()->Target(), {1, 1, 1}, 0.5f));
    }
  };
  tweener.MoveTo(source.Target(), {1, 0, 0}, 1.0f);
  tweener.Step(kFrame, kFrame);
  // The source and its 200 new tweens count as active at once, though the new ones have not been
  // stepped.
  EXPECT_EQ(tweener.ActiveCount(), 201u);
  for (const auto& box : spawned) ASSERT_EQ(box->sets, 0);
  tweener.Step(kFrame, kFrame);
  for (const auto& box : spawned) ASSERT_EQ(box->sets, 1);
  for (const TweenHandle& h : handles) ASSERT_TRUE(h.IsActive());
}

TEST(TweenLifetime, CompletionCanChainANewTweenFromTheFinalValue) {
  Tweener tweener;
  Box box{.value = {1, 1, 1}};
  TweenHandle first;
  bool activeInCallback = true;
  first = tweener.ScaleTo(box.Target(), {1.01f, 1.01f, 1.01f}, 0.125f, Ease::Linear).OnComplete([&] {
    activeInCallback = first.IsActive();
    // This runs in the eighth step, as 0.125 s is 8 frames. The new tween starts from 1.01, makes
    // its first move in the ninth step and ends in the sixteenth.
    tweener.ScaleTo(box.Target(), {1, 1, 1}, 0.125f, Ease::Linear);
  });
  for (int i = 0; i < 8; ++i) tweener.Step(kFrame, kFrame);
  EXPECT_FALSE(activeInCallback);
  EXPECT_EQ(box.value, Vec3(1.01f, 1.01f, 1.01f));
  EXPECT_EQ(tweener.ActiveCount(), 1u);
  for (int i = 0; i < 8; ++i) tweener.Step(kFrame, kFrame);
  EXPECT_EQ(box.value, Vec3(1, 1, 1));
  EXPECT_EQ(tweener.ActiveCount(), 0u);
}

TEST(TweenLifetime, KillTargetEndsOnlyThatObjectsTweens) {
  Tweener tweener;
  Box doomed;
  Box kept;
  // Both effects on the doomed box share key 42, so one KillTarget call must end the endless shake
  // and the punch alike.
  TweenHandle shake = tweener.ShakePosition(doomed.Target(42), 1.0f, 1.0f).SetLoops(-1);
  TweenHandle punch = tweener.PunchPosition(doomed.Target(42), {1, 0, 0}, 1.0f);
  TweenHandle other = tweener.ShakeScale(kept.Target(7), 1.0f, 0.1f).SetLoops(-1);
  tweener.Step(kFrame, kFrame);
  tweener.KillTarget(42);
  EXPECT_FALSE(shake.IsActive());
  EXPECT_FALSE(punch.IsActive());
  EXPECT_TRUE(other.IsActive());
  int doomedSets = doomed.sets;
  int keptSets = kept.sets;
  tweener.Step(kFrame, kFrame);
  EXPECT_EQ(doomed.sets, doomedSets);
  EXPECT_EQ(kept.sets, keptSets + 1);
  EXPECT_EQ(tweener.ActiveCount(), 1u);
}

TEST(TweenLifetime, StaleHandlesDoNothing) {
  Box box;
  // Declared outside the block so that it is still there after the Tweener has been destroyed.
  TweenHandle outlived;
  {
    Tweener tweener;
    TweenHandle ended = tweener.MoveTo(box.Target(), {1, 0, 0}, 0.0f);
    tweener.Step(kFrame, kFrame);
    ASSERT_FALSE(ended.IsActive());
    // The new tween takes the ended one's slot; the old handle must not reach it.
    Box next;
    TweenHandle reused = tweener.MoveTo(next.Target(), {1, 0, 0}, 1.0f);
    ended.Kill();
    ended.SetLoops(5).SetUpdate(true).OnComplete([] { FAIL() << "stale handle changed a live tween"; });
    EXPECT_TRUE(reused.IsActive());
    EXPECT_FALSE(ended == reused);
    // Real time stands still here while game time runs. Had the stale SetUpdate(true) reached the
    // live tween, it would not move; 70 frames cover its 64.
    for (int i = 0; i < 70; ++i) tweener.Step(kFrame, 0.0f);
    EXPECT_EQ(next.value, Vec3(1, 0, 0));
    outlived = tweener.MoveTo(box.Target(), {2, 0, 0}, 1.0f);
  }
  // The Tweener is gone: the handle reads inactive and every call is harmless.
  EXPECT_FALSE(outlived.IsActive());
  outlived.Kill();
  outlived.SetLoops(-1).OnComplete([] {});
  EXPECT_FALSE(TweenHandle().IsActive());
}

}  // namespace
}  // namespace fs
