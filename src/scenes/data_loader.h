#pragma once
// Loading the game's data files: assets/game.json and the three level files
// assets/levels/{city,parking,impossible}.json, and the models of
// assets/models/. Everything is read and checked
// at start, so a fault in the data stops the game with one message naming the
// file, the level (or bus) and the field, instead of surfacing mid-level as an
// index past an array. Used once by the app before the first scene; the result
// is shared, read-only, by the scene builders.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/model_file.h"
#include "scenes/game_settings.h"
#include "scenes/level_data.h"

namespace scenes {

struct GameData {
  GameSettings settings;
  LevelSet city;
  LevelSet parking;
  LevelSet impossible;
  // assets/models/*.glb by name; null when none were loaded.
  std::shared_ptr<const fs::ModelLibrary> models;

  // The levels of mode 1, 2 or 3; null for any other number.
  const LevelSet* ForMode(int mode) const;
  // The model of that name, or null (no such file, or no models loaded).
  const fs::Model* Model(std::string_view name) const { return models ? models->Find(name) : nullptr; }
};

// Either the data or one message saying what is wrong and where.
struct [[nodiscard]] DataResult {
  std::shared_ptr<const GameData> data;
  std::string error;
  bool Ok() const { return data != nullptr; }
};

struct [[nodiscard]] LevelFileResult {
  std::optional<LevelSet> levels;
  std::string error;
  bool Ok() const { return levels.has_value(); }
};

struct [[nodiscard]] SettingsResult {
  std::optional<GameSettings> settings;
  std::string error;
  bool Ok() const { return settings.has_value(); }
};

// Reads, parses and checks all four files under assetsDir. Messages name the
// files as assetsDir / "levels/city.json" etc., so a relative assetsDir gives
// short messages.
DataResult LoadGameData(const std::filesystem::path& assetsDir);

// One file alone (the loader above uses these; so do tests and benchmarks).
LevelFileResult LoadLevelFile(const std::filesystem::path& file, Mode mode);
SettingsResult LoadSettingsFile(const std::filesystem::path& file);

}  // namespace scenes
