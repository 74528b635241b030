#pragma once
// Runs a scenario against a live engine. Each command runs at once between
// frames; only wait and until step frames (through the step function the
// runner gives, which advances the simulated clock one frame and runs it).
// `until` matches the trace events seen since it began, so an event raised by
// the command before it (a click that shows a panel at once) is checked with
// `expect` instead. A wait in game time gives up, as until does, after 300 s
// of run time: at time scale 0 it would never end.
//
// After every frame the run ends when the game quit (Application::Quit) or
// when game time reached the limit. A failure is traced as a `fail` event
// whose value says what failed, with the script's file and line.

#include <functional>
#include <optional>
#include <string>

#include "app/scenario_script.h"
#include "app/trace_writer.h"

namespace fs {
class Engine;
struct AutopilotSwitch;
namespace ads {
class AdsSdk;
}
}  // namespace fs

namespace fs::app {

struct ScriptTargets {
  Engine* engine = nullptr;
  TraceWriter* trace = nullptr;
  // Advances the clock one frame and runs that frame.
  std::function<void()> stepFrame;
  ads::AdsSdk* ads = nullptr;          // `ads` and `ad` fail without one
  AutopilotSwitch* autopilot = nullptr;  // `autopilot` fails without one
};

struct RunLimits {
  // Game seconds after which the run fails; none when empty.
  std::optional<double> maxGameSeconds;
  // Run-time seconds a game-time wait may take.
  double gameWaitTimeoutSeconds = kDefaultUntilTimeoutSeconds;
};

enum class RunOutcome { Ended, Quit, Failed };

struct RunResult {
  RunOutcome outcome = RunOutcome::Ended;
  std::string message;  // why it failed
  [[nodiscard]] int ExitCode() const { return outcome == RunOutcome::Failed ? 1 : 0; }
};

// The summary's name for an outcome: "end", "quit" or "fail".
[[nodiscard]] std::string_view OutcomeName(RunOutcome outcome);

class ScriptInterpreter {
 public:
  ScriptInterpreter(ScriptTargets targets, RunLimits limits);

  // Runs every command in order until one fails, the script quits or the run
  // hits a limit. Traces the failure; the caller writes the summary.
  [[nodiscard]] RunResult Run(const Scenario& scenario);

 private:
  // Empty on success, otherwise why the command failed.
  std::optional<std::string> Execute(const ScenarioCommand& c);
  std::optional<std::string> Call(const ScenarioCommand& c);
  std::optional<std::string> Click(const ScenarioCommand& c);
  std::optional<std::string> Wait(const ScenarioCommand& c);
  std::optional<std::string> Until(const ScenarioCommand& c);
  std::optional<std::string> ExpectPrefs(const ScenarioCommand& c);
  std::optional<std::string> ExpectShown(const ScenarioCommand& c, bool shown);
  std::optional<std::string> SetAds(const ScenarioCommand& c);
  std::optional<std::string> ActOnAd(const ScenarioCommand& c);
  // Steps one frame; false when the run must end (quit or limit).
  bool Step();
  bool RunEnded() const { return m_stop.has_value(); }

  ScriptTargets m_targets;
  RunLimits m_limits;
  // Set when a frame ended the run (quit or the game-time limit).
  std::optional<RunResult> m_stop;
  bool m_quitCommand = false;
};

}  // namespace fs::app
