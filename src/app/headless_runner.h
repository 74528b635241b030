#pragma once
// `farestage --headless`: the whole game on a simulated clock, 60 frames per
// simulated second, as fast as the machine allows (or at wall pace with
// --realtime), driven by a scenario script and writing a trace.
//
// What a run is made of: a manual clock; the engine with its recording audio
// output; the prefs store (the SQLite file of --prefs, or a fresh store in
// memory so that runs repeat exactly); the stand-in ads SDK, updated every
// frame with the run's real time; the stand-in analytics SDK (its events file
// next to the prefs file, or memory only); the application with reachability
// forced online until a script says `net offline`, and a URL opener that only
// traces; the autopilot switch. Scenes come from the catalog; build index 0
// is loaded first.
//
// Exit codes: 0 when the script ran to its end or quit (or --frames ran);
// 1 when a call, click, until or expect failed or --max-seconds of game time
// passed; 2 for a script error (with its line) or a file that cannot be used.

#include <cstdio>

#include "app/app_options.h"
#include "app/game_catalog.h"
#include "app/scenario_script.h"

namespace fs::app {

inline constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

// The demo's script: scenarios/demo.scn of the game's data folder (wherever
// scenes::LocateGameData() finds it), or a built-in one when there is none.
[[nodiscard]] ScenarioParseResult LoadDemoScenario();

class HeadlessRunner {
 public:
  // out receives the demo's account; err the messages for the person running.
  HeadlessRunner(HeadlessOptions options, GameCatalog catalog, std::FILE* out = stdout, std::FILE* err = stderr);

  // Runs once and returns the exit code.
  [[nodiscard]] int Run();

 private:
  [[nodiscard]] ScenarioParseResult LoadScenario() const;
  void Complain(const std::string& message) const;

  HeadlessOptions m_options;
  GameCatalog m_catalog;
  std::FILE* m_out;
  std::FILE* m_err;
};

}  // namespace fs::app
