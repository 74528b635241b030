#pragma once
// Scenario scripts: the text files that drive a headless run, one command a
// line. This file only reads them; ScriptInterpreter runs them.
//
//   # a comment (a word starting with '#' starts one, to the end of the line)
//   call <Class>.<Method> [<int>]
//   click <ObjectName>
//   wait <seconds> [game|real]            real by default
//   until <kind> <name> [<timeout seconds>]  300 s of run time by default
//   autopilot on|off
//   net online|offline
//   ads fill|nofill|fail-show
//   ad close|earn
//   prefs int <key> <value>
//   prefs text <key> <value>              the rest of the line; "" is empty
//   expect prefs <key> <value>            the rest of the line; "" is empty
//   expect shown <ObjectName>
//   expect hidden <ObjectName>
//   quit
//
// Errors name the file and line: "demo.scn:12: unknown command 'clik'".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads_sdk/ad_types.h"

namespace fs::app {

enum class CommandKind {
  Call,
  Click,
  Wait,
  Until,
  Autopilot,
  Net,
  Ads,
  Ad,
  PrefsInt,
  PrefsText,
  ExpectPrefs,
  ExpectShown,
  ExpectHidden,
  Quit,
};

enum class WaitClock { Real, Game };
enum class AdAction { Close, Earn };

// One parsed line. Only the fields of its kind are meaningful.
struct ScenarioCommand {
  CommandKind kind = CommandKind::Quit;
  int line = 0;
  std::string text;  // as written, without comment or surrounding blanks

  std::string className;  // call
  std::string method;     // call
  std::optional<int32_t> argument;  // call; prefs int value

  // click, expect shown/hidden: object name; prefs, expect prefs: key;
  // until: event name.
  std::string name;
  std::string eventKind;  // until
  std::string value;      // prefs text, expect prefs
  double seconds = 0;     // wait; until timeout
  WaitClock clock = WaitClock::Real;
  bool on = false;  // autopilot on, net online
  bool careless = false;  // autopilot careless: full throttle, braking only to halt
  ads::NetworkMode networkMode = ads::NetworkMode::Fill;
  AdAction adAction = AdAction::Close;
};

struct Scenario {
  std::string fileName;  // for messages
  std::vector<ScenarioCommand> commands;
};

struct [[nodiscard]] ScenarioParseResult {
  std::optional<Scenario> scenario;
  std::string error;  // "<file>:<line>: <what>" when parsing failed
  [[nodiscard]] bool Ok() const { return scenario.has_value(); }
};

inline constexpr double kDefaultUntilTimeoutSeconds = 300.0;
// Larger files are refused before reading: a scenario is hand-written text.
inline constexpr size_t kMaxScenarioBytes = 1 << 20;

// The event kinds the trace writes; `until` accepts only these.
[[nodiscard]] const std::vector<std::string_view>& TraceKinds();

[[nodiscard]] ScenarioParseResult ParseScenario(std::string_view text, std::string fileName);
[[nodiscard]] ScenarioParseResult LoadScenarioFile(const std::string& path);

// Every `call` names a registered handler with the right argument; the first
// that does not gives "<file>:<line>: ..." (empty when all do).
[[nodiscard]] std::string CheckHandlers(const Scenario& scenario);

}  // namespace fs::app
