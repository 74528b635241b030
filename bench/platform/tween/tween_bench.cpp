// Cost of stepping many running tweens per frame, and of starting and
// killing them (UI elements come and go with every panel).

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/tween/tweener.h"

namespace {

struct Values {
  std::vector<fs::Vec3> v;
  // Both closures hold this Values by address and the element by index, so the object must not
  // move or die while a tween can still call them. The benchmarks declare it before the tweener,
  // so it is destroyed after it.
  fs::TweenTarget Target(size_t i) {
    return {i, [this, i] { return v[i]; }, [this, i](fs::Vec3 x) { v[i] = x; }};
  }
};

void BM_StepEndlessShakes(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  Values values{std::vector<fs::Vec3>(count, fs::Vec3::One())};
  fs::Tweener tweener;
  for (size_t i = 0; i < count; ++i)
    tweener.ShakeScale(values.Target(i), 2.0f, 0.1f, 10, 90.0f, true).SetLoops(-1).SetUpdate(true);
  // Timing starts here, so creating the tweens is not counted.
  for (auto _ : state) {
    tweener.Step(0.0f, 1.0f / 60);
    benchmark::DoNotOptimize(values.v.data());
  }
  // One item is one tween stepped once: 10 iterations with 100 tweens count as 1000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepEndlessShakes)->Arg(100)->Arg(10000);

void BM_StepMoveTo(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  Values values{std::vector<fs::Vec3>(count)};
  fs::Tweener tweener;
  // At 1/60 a step, a duration of 1e6 lasts about 60 million steps, so the run measures plain
  // interpolation rather than loop turns.
  for (size_t i = 0; i < count; ++i)
    tweener.MoveTo(values.Target(i), {1, 2, 3}, 1e6f).SetLoops(-1, fs::LoopType::Yoyo);
  for (auto _ : state) {
    tweener.Step(1.0f / 60, 1.0f / 60);
    benchmark::DoNotOptimize(values.v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepMoveTo)->Arg(10000);

void BM_StartAndKillShake(benchmark::State& state) {
  Values values{std::vector<fs::Vec3>(1)};
  fs::Tweener tweener;
  for (auto _ : state) {
    fs::TweenHandle h = tweener.ShakePosition(values.Target(0), 2.0f, 5.0f, 10, 90.0f, false, true);
    // Killed before the next iteration starts another on the same element, so live shakes never
    // pile up.
    h.Kill();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartAndKillShake);

// The same with one step between: the shake's path is drawn on its first step.
void BM_StartStepAndKillShake(benchmark::State& state) {
  Values values{std::vector<fs::Vec3>(1)};
  fs::Tweener tweener;
  for (auto _ : state) {
    fs::TweenHandle h = tweener.ShakePosition(values.Target(0), 2.0f, 5.0f, 10, 90.0f, false, true);
    tweener.Step(1.0f / 60.0f, 1.0f / 60.0f);
    // Only 1/60 of the 2.0 duration has passed, so this kills a shake still in progress.
    h.Kill();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartStepAndKillShake);

}  // namespace
