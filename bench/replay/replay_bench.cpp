// Headless replay of the longest level's regression replay (city level 15,
// the autopilot's win: about three minutes from the level's start to its
// goal), simulated again from a fresh engine as `farestage --headless
// --replay` does. Reports the wall seconds per replay and the recorded
// seconds per wall second.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/replay_run.h"
#include "replay/replay_file.h"

namespace {

void BM_ReplayLevel(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::path(FS_SOURCE_DIR) / "tests" / "replay" / "regression" / "mode1-level15.fsreplay";
  const fs::replay::DecodeResult read = fs::replay::ReadReplayFile(path);
  if (!read.Ok()) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  double recordedSeconds = 0;
  for (double s : read.replay->frameSeconds) recordedSeconds += s;
  for (auto _ : state) {
    const fs::app::ReplayOutcome played = fs::app::ReplayHeadless(*read.replay);
    if (!played.check.Matches(*read.replay)) state.SkipWithError("the replay did not play back the same");
    benchmark::DoNotOptimize(played.check.outcome);
  }
  state.counters["recorded_s"] = recordedSeconds;
  state.counters["recorded_s_per_wall_s"] =
      benchmark::Counter(recordedSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
