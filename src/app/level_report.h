#pragma once
// `farestage --level-report [--mode M] [--level N]`: every level (or the ones
// asked for) played headless in the real game twice, once by the autopilot
// and once by a careless driver (the same route at full throttle, braking
// only to halt), and one JSON object per level on standard output:
//
//   {"mode":2,"level":7,"name":"L7","routeM":182.4,"turns":3,"narrowestM":3.1,
//    "manoeuvres":["slalom","reverse bay"],"limitS":61,"parS":40.2,
//    "recordedParS":40.2,"marginPct":34.1,"autopilot":"won",
//    "careless":"cone","carelessS":12.3,"redLights":0,"carelessRedLights":2,
//    "carelessCarTouches":1,"wallS":1.9}
//
// parS is the autopilot's time on the level's clock, from its start to the
// goal (on a level without a clock, from the countdown's end); marginPct the
// share of the limit it leaves over. autopilot and careless say "won" or
// how the run failed: "time" (the clock ran out), "cone" (the fifth cone),
// "zone" (a fail zone entered or the stay-inside area left), or "stuck" (no
// end after a long while, on a level without a clock). limitS and marginPct
// are null on levels that run no clock. On levels with traffic the par is
// the autopilot's time standing at red lights and behind cars; redLights
// are the red lights it ran (none, as a careful driver), carelessRedLights
// and carelessCarTouches what the careless driver ran and touched. Runs repeat exactly: the simulated
// clock, a fresh store in memory and seed 1 every time.
//
// Levels are played by worker processes, as many as the cores this process
// may use, so the report takes the machine it is given; the lines come out in
// level order all the same.

#include <cstdio>
#include <optional>
#include <string>

namespace scenes {
struct GameData;
struct Level;
}  // namespace scenes

namespace fs::app {

struct LevelReportOptions {
  std::optional<int> mode;   // 1..3; none: every mode
  std::optional<int> level;  // from 1; needs a mode
  int jobs = 0;              // worker processes; 0: the cores available
};

// What the data alone says about a level's layout.
struct LevelShape {
  double routeM = 0;
  int turns = 0;          // bends of 45 degrees or more, reversals left out
  double narrowestM = 0;  // the tightest gap between obstacles across the route
};
[[nodiscard]] LevelShape MeasureShape(const scenes::Level& level);

// One run of one level: how it ended and when.
struct LevelRun {
  std::string result;          // "won", "time", "cone", "zone", "stuck"
  std::optional<double> seconds;  // the clock's time at the goal, or countdown's end to the end
  int redLights = 0;   // red lights run
  int carTouches = 0;  // touches of the traffic's cars (each counts as a cone)
};
[[nodiscard]] LevelRun PlayLevel(int mode, int level, bool careless);

// Prints the report; the exit code (0, or 2 for bad options or data).
[[nodiscard]] int RunLevelReport(const LevelReportOptions& options, std::FILE* out = stdout,
                                 std::FILE* err = stderr);

}  // namespace fs::app
