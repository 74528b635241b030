#pragma once
// The level report as the built game prints it: one JSON object per level
// (farestage --level-report --mode M --level N), kept in the build tree so
// that the checks over a whole mode read what the per-level runs measured.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace fs::testing {

inline std::filesystem::path LevelReportFile(int mode, int level) {
  return std::filesystem::path(LEVEL_REPORT_DIR) / (std::to_string(mode) + "_" + std::to_string(level) + ".json");
}

inline std::optional<nlohmann::json> ReadLevelReport(int mode, int level) {
  std::ifstream in(LevelReportFile(mode, level));
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

inline std::string ModeName(int mode) { return mode == 1 ? "City" : mode == 2 ? "Parking" : "Impossible"; }

}  // namespace fs::testing
