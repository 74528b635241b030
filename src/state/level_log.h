#pragma once
// What the level hears from outside the simulation, told to whoever keeps a
// log of it (the replay recorder, through an engine service slot): the
// buttons that change a level's course, and the level's result when it
// comes. An empty slot logs nothing.
//
// A handler tells of itself first thing, whatever it then does, so that a
// replay that calls the same handler at the same moment does the same.

#include <cstdint>
#include <optional>

#include "platform/engine/engine.h"

namespace fs {

// Kept in replay files by number: add at the end, never renumber.
enum class LevelCommand : uint8_t {
  StoryLine = 1,
  SkipCutscene = 2,
  Pause = 3,
  Resume = 4,
  Horn = 5,
  LeftIndicator = 6,
  RightIndicator = 7,
  Driver1 = 8,
  Driver2 = 9,
  Driver3 = 10,
  // The level's checkpoint list taken as play is about to start: the
  // story-line button does it after its own handler.
  SetCheckPoints = 11,
};
inline constexpr uint8_t kLastLevelCommand = 11;

class LevelLog {
 public:
  virtual ~LevelLog() = default;
  virtual void OnLevelCommand(LevelCommand command) = 0;
  // The level has its result (once per level). clockSeconds: how long the
  // level's clock ran, on a level that has one.
  virtual void OnLevelResult(bool won, std::optional<float> clockSeconds) = 0;
};

inline void NoteLevelCommand(Engine& engine, LevelCommand command) {
  if (LevelLog* log = engine.Service<LevelLog>()) log->OnLevelCommand(command);
}

}  // namespace fs
