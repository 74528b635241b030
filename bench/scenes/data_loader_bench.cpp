// Reading the level files: parse alone against read + parse + check, per file,
// and the whole start-up load. The scene build of a level is measured against
// the first figure once the builders exist.

#include <benchmark/benchmark.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "scenes/data_loader.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(FS_SOURCE_DIR) / "assets";

struct FileCase {
  const char* file;
  scenes::Mode mode;
};
constexpr FileCase kFiles[] = {{"levels/city.json", scenes::Mode::City},
                               {"levels/parking.json", scenes::Mode::Parking},
                               {"levels/impossible.json", scenes::Mode::Impossible}};

void BM_ReadAndParseOnly(benchmark::State& state) {
  const auto path = kAssets / kFiles[state.range(0)].file;
  for (auto _ : state) {
    // Read as the loader reads: one string of the file's size.
    std::ifstream in(path, std::ios::binary);
    std::string text(std::filesystem::file_size(path), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    benchmark::DoNotOptimize(nlohmann::json::parse(text));
  }
  state.SetLabel(kFiles[state.range(0)].file);
}
BENCHMARK(BM_ReadAndParseOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_LoadLevelFile(benchmark::State& state) {
  const FileCase& c = kFiles[state.range(0)];
  for (auto _ : state) {
    scenes::LevelFileResult result = scenes::LoadLevelFile(kAssets / c.file, c.mode);
    if (!result.Ok()) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(c.file);
}
BENCHMARK(BM_LoadLevelFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The start's other half: every model of the folder.
void BM_LoadModelFolder(benchmark::State& state) {
  for (auto _ : state) {
    fs::ModelLibraryResult result = fs::LoadModelFolder(kAssets / "models");
    if (!result.Ok()) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_LoadModelFolder)->Unit(benchmark::kMillisecond);

void BM_LoadGameData(benchmark::State& state) {
  for (auto _ : state) {
    scenes::DataResult result = scenes::LoadGameData(kAssets);
    if (!result.Ok()) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);

}  // namespace
