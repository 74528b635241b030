#pragma once
// What the program runs: the builders of the game's scenes and the handlers
// that scenario scripts may call. main() takes DefaultGameCatalog(); the
// headless runner and tests take any catalog, so a test can run a fixture
// scene through the same runner.

#include <functional>

namespace fs {
class Engine;
}

namespace fs::app {

// Registers every scene of the game on a fresh engine (build index 0 first).
using SceneRegistration = std::function<void(Engine&)>;

struct GameCatalog {
  // The game's own scenes from its data files (main's catalog); otherwise
  // `scenes` registers what runs (tests' fixture scenes).
  bool gameScenes = false;
  SceneRegistration scenes;
  // Fills the process-wide handler table (state/handler_registry.h); called
  // once before a script is checked. May be empty.
  std::function<void()> registerHandlers;
};

// Every handler of the game's classes that scripts may call.
void RegisterGameHandlers();

[[nodiscard]] GameCatalog DefaultGameCatalog();

}  // namespace fs::app
