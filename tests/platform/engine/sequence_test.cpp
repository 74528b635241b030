#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace fs {
namespace {

using testing::EngineFixture;

// Records which step of which sequence ran in which frame.
class Recorder : public Behaviour {
 public:
  std::vector<std::string> log;
  bool flag = false;

  uint64_t Frame() const { return GetEngine().GetTime().FrameCount(); }

  Sequence WaitsOnce(int kind, float seconds) {
    log.push_back("begin");
    switch (kind) {
      case 0: co_await WaitGame(seconds); break;
      case 1: co_await WaitReal(seconds); break;
      case 2: co_await WaitUntil([this] { return flag; }); break;
      default: co_await NextFrame(); break;
    }
    log.push_back("resumed@" + std::to_string(Frame()));
  }

  Sequence Inner() {
    log.push_back("inner-1");
    co_await WaitGame(0.1f);
    log.push_back("inner-2");
  }
  Sequence Outer() {
    log.push_back("outer-1");
    StartSequence(Inner());
    log.push_back("outer-2");
    co_await NextFrame();
    log.push_back("outer-3");
  }
  Sequence AwaitsChild() {
    log.push_back("parent-1");
    co_await Inner();
    log.push_back("parent-2@" + std::to_string(Frame()));
  }
  Sequence ChildEndsAtOnce() {
    log.push_back("quick");
    co_return;
  }
  Sequence AwaitsQuickChild() {
    co_await ChildEndsAtOnce();
    log.push_back("after-quick");
  }
  // A condition that owns something and is larger than a small-buffer
  // function, named before the wait as the awaiter asks: freed exactly once.
  Sequence WaitsOnOwningCondition(std::shared_ptr<int> owned) {
    auto condition = [this, owned, pad = std::array<int, 8>{}] { return flag && *owned == 7 && pad[0] == 0; };
    co_await WaitUntil(condition);
    log.push_back("owning-condition");
  }
  // A large condition written in place that captures only trivial values.
  Sequence WaitsOnLargeTrivialCondition() {
    co_await WaitUntil([this, pad = std::array<int, 16>{}] { return flag && pad[3] == 0; });
    log.push_back("large-condition");
  }
  Sequence Forever() {
    for (;;) {
      co_await NextFrame();
      log.push_back("tick");
    }
  }
  Sequence StopsItself(SequenceHandle* self) {
    co_await NextFrame();
    self->Stop();
    log.push_back("after-stop");  // runs: a sequence ends at its next wait
    co_await NextFrame();
    log.push_back("never");
  }
};

struct Fixture {
  EngineFixture f;
  SceneObject obj = f.engine().CreateObject("recorder");
  Recorder* rec = obj.AddComponent<Recorder>();
};

// Time scale x wait kind -> how many frames after the start the sequence
// resumes (-1: not within 100 frames). Frames are 1/60 s; waits are 0.5 s.
struct TimingCase {
  double timeScale;
  int kind;  // 0 game, 1 real, 2 until, 3 next frame
  int framesUntilResume;
};

class SequenceTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SequenceTiming, ResumesOnTheExpectedFrame) {
  const TimingCase c = GetParam();
  Fixture x;
  x.f.engine().SetTimeScale(c.timeScale);
  uint64_t start = x.f.engine().GetTime().FrameCount();
  x.rec->StartSequence(x.rec->WaitsOnce(c.kind, 0.5f));
  // The first step ran inside StartSequence.
  ASSERT_EQ(x.rec->log.size(), 1u);
  EXPECT_EQ(x.rec->log[0], "begin");
  for (int i = 0; i < 100 && x.rec->log.size() == 1; ++i) {
    if (c.kind == 2 && i == 9) x.rec->flag = true;  // condition holds from frame 10 on
    x.f.Step();
  }
  if (c.framesUntilResume < 0) {
    EXPECT_EQ(x.rec->log.size(), 1u) << "resumed although it should stand still";
  } else {
    ASSERT_EQ(x.rec->log.size(), 2u);
    EXPECT_EQ(x.rec->log[1], "resumed@" + std::to_string(start + uint64_t(c.framesUntilResume)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SequenceTiming,
    ::testing::Values(TimingCase{1.0, 0, 30},   // 0.5 s of game time = 30 frames
                      TimingCase{2.0, 0, 15},   // game time runs twice as fast
                      TimingCase{0.0, 0, -1},   // game waits stand still at scale 0
                      TimingCase{1.0, 1, 30},   // real time
                      TimingCase{0.0, 1, 30},   // real waits go on at scale 0
                      TimingCase{2.0, 1, 30},   // and ignore the scale
                      TimingCase{1.0, 2, 10},   // condition tested once per frame
                      TimingCase{0.0, 2, 10},   // also at scale 0
                      TimingCase{1.0, 3, 1},    // next frame
                      TimingCase{0.0, 3, 1}));

TEST(Sequence, StartedFromASequenceRunsToItsFirstWaitBeforeTheCallerGoesOn) {
  Fixture x;
  x.rec->StartSequence(x.rec->Outer());
  EXPECT_EQ(x.rec->log, (std::vector<std::string>{"outer-1", "inner-1", "outer-2"}));
  x.f.Step(10);
  EXPECT_EQ(x.rec->log, (std::vector<std::string>{"outer-1", "inner-1", "outer-2", "outer-3", "inner-2"}));
}

TEST(Sequence, AwaitingAChildGoesOnWhenTheChildEnds) {
  Fixture x;
  uint64_t start = x.f.engine().GetTime().FrameCount();
  x.rec->StartSequence(x.rec->AwaitsChild());
  EXPECT_EQ(x.rec->log, (std::vector<std::string>{"parent-1", "inner-1"}));
  x.f.Step(10);
  ASSERT_EQ(x.rec->log.size(), 4u);
  EXPECT_EQ(x.rec->log[2], "inner-2");
  EXPECT_EQ(x.rec->log[3], "parent-2@" + std::to_string(start + 6));  // 0.1 s, same frame as the child
  // A child that is done in its first step does not suspend the parent.
  x.rec->log.clear();
  x.rec->StartSequence(x.rec->AwaitsQuickChild());
  EXPECT_EQ(x.rec->log, (std::vector<std::string>{"quick", "after-quick"}));
  EXPECT_EQ(x.f.engine().GetScheduler().RunningCount(), 0u);
}

TEST(Sequence, EndsWithItsObjectHiddenDestroyedOrItsSceneUnloaded) {
  for (int how = 0; how < 3; ++how) {
    EngineFixture f;
    SceneObject obj;
    Recorder* rec = nullptr;
    f.engine().RegisterScene(0, "A", [&](Engine& e) {
      obj = e.CreateObject("recorder");
      rec = obj.AddComponent<Recorder>();
    });
    f.engine().RegisterScene(1, "B", [](Engine&) {});
    f.engine().LoadSceneNow(0);
    auto keep = rec->shared_from_this();
    SequenceHandle h = rec->StartSequence(rec->Forever());
    f.Step(3);
    ASSERT_EQ(rec->log.size(), 3u);
    if (how == 0) obj.SetActive(false);
    if (how == 1) obj.Destroy();
    if (how == 2) f.engine().LoadScene(1);
    f.Step(5);
    EXPECT_FALSE(h.IsRunning()) << "case " << how;
    EXPECT_EQ(f.engine().GetScheduler().RunningCount(), 0u) << "case " << how;
    // A destroyed object's sequences resume no more, though the object lasts
    // to the frame's end; a scene load waits for the end of the next frame,
    // so the sequence ticks once more in it.
    EXPECT_EQ(rec->log.size(), how == 2 ? 4u : 3u) << "case " << how;
  }
}

TEST(Sequence, DisablingTheBehaviourAloneDoesNotEndIt) {
  Fixture x;
  SequenceHandle h = x.rec->StartSequence(x.rec->Forever());
  x.rec->SetEnabled(false);
  x.f.Step(2);
  EXPECT_TRUE(h.IsRunning());
  EXPECT_EQ(x.rec->log.size(), 2u);
}

TEST(Sequence, StopThroughItsHandleAndFromInsideItself) {
  Fixture x;
  SequenceHandle h = x.rec->StartSequence(x.rec->Forever());
  x.f.Step(2);
  h.Stop();
  x.f.Step(2);
  EXPECT_EQ(x.rec->log.size(), 2u);
  EXPECT_FALSE(h.IsRunning());
  h.Stop();  // a second stop is harmless

  x.rec->log.clear();
  SequenceHandle self;
  self = x.rec->StartSequence(x.rec->StopsItself(&self));
  x.f.Step(3);
  EXPECT_EQ(x.rec->log, std::vector<std::string>{"after-stop"});
  EXPECT_EQ(x.f.engine().GetScheduler().RunningCount(), 0u);
}

TEST(Sequence, AConditionThatOwnsStateIsFreedOnce) {
  Fixture x;
  auto owned = std::make_shared<int>(7);
  x.rec->StartSequence(x.rec->WaitsOnOwningCondition(owned));
  x.f.Step(2);
  x.rec->flag = true;
  x.f.Step(2);
  EXPECT_EQ(x.rec->log, std::vector<std::string>{"owning-condition"});
  EXPECT_EQ(owned.use_count(), 1) << "the condition's copy of the pointer was released";
  x.rec->flag = false;
  x.rec->StartSequence(x.rec->WaitsOnLargeTrivialCondition());
  x.f.Step(2);
  x.rec->flag = true;
  x.f.Step(2);
  EXPECT_EQ(x.rec->log.back(), "large-condition");
}

TEST(Sequence, AHiddenObjectStartsNothing) {
  Fixture x;
  x.obj.SetActive(false);
  SequenceHandle h = x.rec->StartSequence(x.rec->WaitsOnce(3, 0));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(x.rec->log.empty());
}

TEST(Sequence, TheBehaviourStaysAliveWhileItsSequenceRuns) {
  // The object goes, the coroutine frame still points at its behaviour: the
  // frame must be destroyed before the behaviour is freed (ASan checks).
  EngineFixture f;
  SceneObject obj = f.engine().CreateObject("r");
  std::weak_ptr<Component> weak;
  {
    Recorder* rec = obj.AddComponent<Recorder>();
    weak = rec->weak_from_this();
    rec->StartSequence(rec->Forever());
  }
  obj.Destroy();
  f.Step(2);
  EXPECT_TRUE(weak.expired());
}

TEST(DelayedCalls, OnceRepeatingCancelledAndOnTheGameClock) {
  Fixture x;
  int once = 0, repeated = 0, cancelled = 0;
  x.rec->Invoke([&] { ++once; }, 0.5f);
  CallHandle rep = x.rec->Invoke([&] { ++repeated; }, 0.2f, 0.2f);
  CallHandle c = x.rec->Invoke([&] { ++cancelled; }, 0.1f);
  c.Cancel();
  x.f.Simulate(1.0);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 5);  // 0.2, 0.4, 0.6, 0.8, 1.0
  EXPECT_EQ(cancelled, 0);
  x.f.engine().SetTimeScale(0);
  x.f.Simulate(1.0);
  EXPECT_EQ(repeated, 5) << "game-time calls stand still at time scale 0";
  int real = 0;
  x.rec->InvokeReal([&] { ++real; }, 0.5f);
  x.f.Simulate(0.6);
  EXPECT_EQ(real, 1);
  rep.Cancel();
  x.f.engine().SetTimeScale(1);
  x.f.Simulate(1.0);
  EXPECT_EQ(repeated, 5);
  // Calls end with their object.
  int afterDestroy = 0;
  x.rec->Invoke([&] { ++afterDestroy; }, 0.1f);
  x.obj.Destroy();
  x.f.Simulate(0.5);
  EXPECT_EQ(afterDestroy, 0);
}

// A repeating call runs from outside its slot, so it may cancel itself, or
// cancel itself and schedule a new call that takes the same slot.
TEST(DelayedCalls, ARepeatingCallMayCancelItselfOrMakeWayForANewOne) {
  Fixture x;
  int runs = 0, replaced = 0, successor = 0;
  CallHandle self;
  self = x.rec->Invoke([&] { if (++runs == 3) self.Cancel(); }, 0.1f, 0.1f);
  CallHandle old;
  old = x.rec->Invoke(
      [&] {
        ++replaced;
        old.Cancel();
        x.rec->Invoke([&] { ++successor; }, 0.1f, 0.1f);
      },
      0.1f, 0.1f);
  x.f.Simulate(1.0);
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(self.IsPending());
  EXPECT_EQ(replaced, 1) << "the cancelled call never comes back";
  EXPECT_GE(successor, 8) << "the new call in the freed slot keeps its own work";
}

}  // namespace
}  // namespace fs
