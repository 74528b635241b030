// CPU cost of the renderer's per-frame work that does not need a GPU:
// culling a city-sized frame and building the demo scene. GPU frame times
// come from `render_demo --profile N` under Xvfb.

#include <benchmark/benchmark.h>

#include "demo_scene.h"
#include "platform/render/frame_culler.h"
#include "platform/render/mesh_builder.h"

namespace {

fs::RenderFrame CityFrame(int copies) {
  fs::RenderFrame base = fs::demo::BuildScene();
  fs::RenderFrame frame = base;
  frame.items.clear();
  for (int c = 0; c < copies; ++c)
    for (fs::DrawItem item : base.items) {
      item.model.m[12] += static_cast<float>(c % 8) * 120;
      item.model.m[14] += static_cast<float>(c / 8) * 400;
      frame.items.push_back(item);
    }
  return frame;
}

void BM_CullItems(benchmark::State& state) {
  fs::RenderFrame frame = CityFrame(static_cast<int>(state.range(0)));
  fs::QualitySettings quality = fs::QualitySettings::ForLevel(3);
  for (auto _ : state) benchmark::DoNotOptimize(fs::CullItems(frame, quality, 16.0f / 9.0f));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.items.size()));
}
BENCHMARK(BM_CullItems)->Arg(1)->Arg(16);

void BM_BuildDemoScene(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fs::demo::BuildScene(0.1f));
}
BENCHMARK(BM_BuildDemoScene);

void BM_BuildAllMeshes(benchmark::State& state) {
  for (auto _ : state)
    for (int k = 0; k < static_cast<int>(fs::MeshKind::Count); ++k)
      benchmark::DoNotOptimize(fs::BuildMesh(static_cast<fs::MeshKind>(k)));
}
BENCHMARK(BM_BuildAllMeshes);

}  // namespace
