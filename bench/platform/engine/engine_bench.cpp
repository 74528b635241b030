// Costs of the engine's frame machinery: resuming sequences, sleeping
// sequences, and the per-frame Update pass over many behaviours.

#include <benchmark/benchmark.h>

#include <coroutine>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"

namespace {

// ---- a bare coroutine, the floor for a resume
struct BareTask {
  struct promise_type {
    BareTask get_return_object() { return BareTask{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> h;
};

BareTask BareLoop() {
  for (;;) co_await std::suspend_always{};
}

void BM_BareCoroutineResume(benchmark::State& state) {
  BareTask t = BareLoop();
  for (auto _ : state) t.h.resume();
  t.h.destroy();
}
BENCHMARK(BM_BareCoroutineResume);

// The same for 1,000 coroutines in turn: the floor for 1,000 sequences,
// whose frames no longer all sit in the first-level cache.
void BM_BareCoroutineResumeMany(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<BareTask> tasks;
  for (int i = 0; i < n; ++i) tasks.push_back(BareLoop());
  for (auto _ : state)
    for (BareTask& t : tasks) t.h.resume();
  for (BareTask& t : tasks) t.h.destroy();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareCoroutineResumeMany)->Arg(1000);

class Looper : public fs::Behaviour {
 public:
  fs::Sequence EveryFrame() {
    for (;;) co_await fs::NextFrame();
  }
  fs::Sequence Sleeps() {
    for (;;) co_await fs::WaitGame(1e6f);
  }
  fs::Sequence ZeroTimer() {
    for (;;) co_await fs::WaitReal(0.0f);
  }
};

class Empty : public fs::Behaviour {
 public:
  void Update() override {}
};

// 1,000 sequences each due every frame on a timer wait.
void BM_SequenceResumeDueTimer(benchmark::State& state) {
  const int n = int(state.range(0));
  fs::ManualClock clock;
  fs::Engine engine(clock);
  auto* looper = engine.CreateObject("l").AddComponent<Looper>();
  for (int i = 0; i < n; ++i) looper->StartSequence(looper->ZeroTimer());
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    engine.Frame();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequenceResumeDueTimer)->Arg(1000);

void BM_SequenceResumeNextFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  fs::ManualClock clock;
  fs::Engine engine(clock);
  auto* looper = engine.CreateObject("l").AddComponent<Looper>();
  for (int i = 0; i < n; ++i) looper->StartSequence(looper->EveryFrame());
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    engine.Frame();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequenceResumeNextFrame)->Arg(1000);

// A frame with nothing in it, then with 1,000 sequences asleep on timers:
// sleepers must add nothing measurable.
void BM_FrameWithSleepingSequences(benchmark::State& state) {
  const int n = int(state.range(0));
  fs::ManualClock clock;
  fs::Engine engine(clock);
  auto* looper = engine.CreateObject("l").AddComponent<Looper>();
  for (int i = 0; i < n; ++i) looper->StartSequence(looper->Sleeps());
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    engine.Frame();
  }
}
BENCHMARK(BM_FrameWithSleepingSequences)->Arg(0)->Arg(1000);

// 1,000 behaviours with an empty Update, against a loop of virtual calls.
void BM_FrameWithEmptyBehaviours(benchmark::State& state) {
  const int n = int(state.range(0));
  fs::ManualClock clock;
  fs::Engine engine(clock);
  for (int i = 0; i < n; ++i) engine.CreateObject("b").AddComponent<Empty>();
  engine.Frame();
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    engine.Frame();
  }
}
BENCHMARK(BM_FrameWithEmptyBehaviours)->Arg(0)->Arg(1000);

void BM_VirtualCallLoop(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<std::unique_ptr<fs::Behaviour>> items;
  for (int i = 0; i < n; ++i) items.push_back(std::make_unique<Empty>());
  std::vector<fs::Behaviour*> raw;
  for (auto& p : items) raw.push_back(p.get());
  for (auto _ : state) {
    for (fs::Behaviour* b : raw) b->Update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VirtualCallLoop)->Arg(1000);

// Leaving a scene of one root with n children and n more roots: the teardown
// must grow with n, not n squared.
void BM_LeaveSceneOfManyObjects(benchmark::State& state) {
  const int n = int(state.range(0));
  fs::ManualClock clock;
  fs::Engine engine(clock);
  engine.RegisterScene(0, "Big", [n](fs::Engine& e) {
    fs::SceneObject parent = e.CreateObject("parent");
    for (int i = 0; i < n; ++i) {
      e.CreateObject("child", parent);
      e.CreateObject("root");
    }
  });
  engine.RegisterScene(1, "Empty", [](fs::Engine&) {});
  for (auto _ : state) {
    state.PauseTiming();
    engine.LoadSceneNow(0);
    state.ResumeTiming();
    engine.LoadSceneNow(1);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_LeaveSceneOfManyObjects)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
