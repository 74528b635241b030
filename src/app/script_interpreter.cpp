/*
 * Runs parsed commands in order against a live engine and turns the first failure into a traced
 * event and a result. Most commands act at once and return either nothing or a reason for failing,
 * while waits step frames through the supplied function. A frame that ends the run records this in
 * a shared stop result and not as a command error, so the wait returns as if it had succeeded and
 * the main loop checks that result before going on. Recent trace events are cleared along the way,
 * so a search for an event sees only new ones.
 */
#include "app/script_interpreter.h"

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui_components.h"
#include "platform/prefs/prefs_store.h"
#include "state/autopilot_switch.h"
#include "state/handler_registry.h"

namespace fs::app {

namespace {
// Sums of 1/60 drift; a deadline counts as reached within this.
constexpr double kEpsilonSeconds = 1e-6;

// A text without a space, such as 'quit', comes back whole, because substr clamps npos to the end.
// The result is a view into the command, which must outlive it.
std::string_view Verb(const ScenarioCommand& c) {
  std::string_view text = c.text;
  return text.substr(0, text.find(' '));
}
}  // namespace

std::string_view OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Ended: return "end";
    case RunOutcome::Quit: return "quit";
    case RunOutcome::Failed: return "fail";
  }
  return "fail";
}

// The engine, trace and stepFrame are used without a check and must be set; ads and autopilot may
// be null. One object serves one run, as m_stop and m_quitCommand are not reset.
ScriptInterpreter::ScriptInterpreter(ScriptTargets targets, RunLimits limits)
    : m_targets(std::move(targets)), m_limits(limits) {}

RunResult ScriptInterpreter::Run(const Scenario& scenario) {
  Engine& engine = *m_targets.engine;
  for (const ScenarioCommand& c : scenario.commands) {
    m_targets.trace->ClearRecent();
    std::optional<std::string> error = Execute(c);
    if (error) {
      std::string message = scenario.fileName + ":" + std::to_string(c.line) + ": " + c.text + ": " + *error;
      m_targets.trace->Emit("fail", std::string(Verb(c)), message);
      return {RunOutcome::Failed, message};
    }
    if (m_stop) {
      // A limit hit inside a wait names the line it was waiting on.
      if (m_stop->outcome == RunOutcome::Failed) {
        m_stop->message = scenario.fileName + ":" + std::to_string(c.line) + ": " + c.text + ": " + m_stop->message;
        m_targets.trace->Emit("fail", "max-seconds", m_stop->message);
      }
      return *m_stop;
    }
    // Catches the script's own quit, and also a handler or click that asked to quit without a
    // frame being stepped, which Step would not have seen.
    if (m_quitCommand || engine.GetApplication().QuitRequested()) return {RunOutcome::Quit, {}};
  }
  return {RunOutcome::Ended, {}};
}

bool ScriptInterpreter::Step() {
  m_targets.stepFrame();
  Engine& engine = *m_targets.engine;
  // Quit is tested before the limit, so a game that quits in the very frame that reaches the limit
  // counts as a quit and not as a failure.
  if (engine.GetApplication().QuitRequested()) {
    m_stop = RunResult{RunOutcome::Quit, {}};
    return false;
  }
  // The tolerance lets a limit of 10 s count as reached at 9.9999995 s, which summed frame times
  // may give in place of 10.
  if (m_limits.maxGameSeconds && engine.GetTime().GameTime() + kEpsilonSeconds >= *m_limits.maxGameSeconds) {
    m_stop = RunResult{RunOutcome::Failed,
                       "game time reached the limit of " + TraceWriter::FormatNumber(*m_limits.maxGameSeconds) + " s"};
    return false;
  }
  return true;
}

std::optional<std::string> ScriptInterpreter::Execute(const ScenarioCommand& c) {
  Engine& engine = *m_targets.engine;
  switch (c.kind) {
    case CommandKind::Call: return Call(c);
    case CommandKind::Click: return Click(c);
    case CommandKind::Wait: return Wait(c);
    case CommandKind::Until: return Until(c);
    case CommandKind::Autopilot:
      if (!m_targets.autopilot) return "no autopilot in this run";
      // Both flags are written each time, so 'autopilot on' after 'autopilot careless' also clears
      // careless.
      m_targets.autopilot->on = c.on;
      m_targets.autopilot->careless = c.careless;
      return std::nullopt;
    case CommandKind::Net:
      engine.GetApplication().forcedReachability = c.on ? 1 : 0;
      return std::nullopt;
    case CommandKind::Ads: return SetAds(c);
    case CommandKind::Ad: return ActOnAd(c);
    case CommandKind::PrefsInt:
      // The parser refuses a prefs int line without a valid integer, so the optional holds a value
      // here. A command built by other means must keep to that.
      engine.Prefs().SetInt(c.name, *c.argument);
      return std::nullopt;
    case CommandKind::PrefsText:
      engine.Prefs().SetString(c.name, c.value);
      return std::nullopt;
    case CommandKind::ExpectPrefs: return ExpectPrefs(c);
    case CommandKind::ExpectShown: return ExpectShown(c, true);
    case CommandKind::ExpectHidden: return ExpectShown(c, false);
    case CommandKind::Quit:
      m_quitCommand = true;
      return std::nullopt;
  }
  return "unknown command";
}

std::optional<std::string> ScriptInterpreter::Call(const ScenarioCommand& c) {
  const shared::HandlerEntry* entry = shared::FindHandler(c.className, c.method);
  if (!entry) return "no handler " + c.className + "." + c.method + " is known";
  Component* target = m_targets.engine->FindBehaviourByTypeName(c.className);
  if (!target) return "no live " + c.className;
  if (entry->takesInt != c.argument.has_value())
    return entry->takesInt ? std::string("needs an integer argument") : std::string("takes no argument");
  // Keeps the behaviour in memory should the handler destroy its object.
  auto keep = target->shared_from_this();
  if (!entry->invoke(*target, c.argument)) return "the live " + c.className + " is not of the registered class";
  return std::nullopt;
}

std::optional<std::string> ScriptInterpreter::Click(const ScenarioCommand& c) {
  Engine& engine = *m_targets.engine;
  SceneObject object = engine.Find(c.name);
  if (!object) {
    // The second lookup serves only the message: it tells a hidden object from one that does not
    // exist.
    if (engine.FindIncludingHidden(c.name)) return c.name + " is hidden";
    return "no object named " + c.name;
  }
  Button* button = object.GetComponent<Button>();
  if (!button) return c.name + " has no button";
  // Tested ahead of the click to give its own reason; a refusal by Click itself is then reported
  // as disabled.
  if (!button->interactable) return "the button of " + c.name + " is not interactable";
  if (!button->Click()) return "the button of " + c.name + " is disabled";
  return std::nullopt;
}

std::optional<std::string> ScriptInterpreter::Wait(const ScenarioCommand& c) {
  const Time& time = m_targets.engine->GetTime();
  const double realStart = time.RealTime();
  if (c.clock == WaitClock::Real) {
    // The deadline is fixed from the start time, so each wait is off by less than a frame. At 1/60
    // s a frame, 'wait 0.1' steps six frames, and 'wait 0' steps none.
    while (time.RealTime() + kEpsilonSeconds < realStart + c.seconds) {
      if (!Step()) return std::nullopt;
      m_targets.trace->ClearRecent();
    }
    return std::nullopt;
  }
  const double gameTarget = time.GameTime() + c.seconds;
  while (time.GameTime() + kEpsilonSeconds < gameTarget) {
    // The loop condition is looked at first, so a wait whose target is reached in the last
    // permitted frame still succeeds.
    if (time.RealTime() + kEpsilonSeconds >= realStart + m_limits.gameWaitTimeoutSeconds)
      return "game time did not pass within " + TraceWriter::FormatNumber(m_limits.gameWaitTimeoutSeconds) +
             " s of run time (time scale " + TraceWriter::FormatNumber(time.TimeScale()) + ")";
    if (!Step()) return std::nullopt;
    m_targets.trace->ClearRecent();
  }
  return std::nullopt;
}

std::optional<std::string> ScriptInterpreter::Until(const ScenarioCommand& c) {
  const Time& time = m_targets.engine->GetTime();
  const double realStart = time.RealTime();
  for (;;) {
    // The order matters: the events of the last frame are searched before a timeout is reported,
    // then cleared so they are not searched again. Run has just emptied the list, so a timeout of
    // 0 fails without stepping a frame. Run also clears it before the next command, so two until
    // lines in a row cannot match two events of the same frame.
    for (const TraceEvent& e : m_targets.trace->Recent())
      if (e.kind == c.eventKind && e.name == c.name) return std::nullopt;
    m_targets.trace->ClearRecent();
    if (time.RealTime() + kEpsilonSeconds >= realStart + c.seconds)
      return "not seen within " + TraceWriter::FormatNumber(c.seconds) + " s";
    if (!Step()) return std::nullopt;
  }
}

std::optional<std::string> ScriptInterpreter::ExpectPrefs(const ScenarioCommand& c) {
  PrefsStore& prefs = m_targets.engine->Prefs();
  if (!prefs.HasKey(c.name)) {
    // An absent integer reads 0 and an absent text reads empty.
    if (c.value == "0" || c.value.empty()) return std::nullopt;
    return c.name + " is absent";
  }
  // Only a key stored as an integer ignores the fallback.
  const bool isInt = prefs.GetInt(c.name, 0) == prefs.GetInt(c.name, 1);
  // A stored 7 reads 7 with either fallback, so the two reads agree; a text key gives 0 and then
  // 1.
  if (isInt) {
    const int32_t stored = prefs.GetInt(c.name);
    // The comparison is between texts, so an expected '07' does not match a stored 7.
    if (std::to_string(stored) == c.value) return std::nullopt;
    return c.name + " holds the integer " + std::to_string(stored);
  }
  std::string stored = prefs.GetString(c.name);
  if (stored == c.value) return std::nullopt;
  return c.name + " holds the text \"" + stored + "\"";
}

std::optional<std::string> ScriptInterpreter::ExpectShown(const ScenarioCommand& c, bool shown) {
  Engine& engine = *m_targets.engine;
  const bool isShown = static_cast<bool>(engine.Find(c.name));
  // A missing object fails both forms, so 'expect hidden' cannot be used to check that an object
  // is gone.
  if (!isShown && !engine.FindIncludingHidden(c.name)) return "no object named " + c.name;
  if (isShown == shown) return std::nullopt;
  return c.name + (isShown ? " is shown" : " is hidden");
}

std::optional<std::string> ScriptInterpreter::SetAds(const ScenarioCommand& c) {
  if (!m_targets.ads) return "no ads SDK in this run";
  m_targets.ads->SetNetworkBehaviour(ads::WithMode(m_targets.ads->GetNetworkBehaviour(), c.networkMode));
  return std::nullopt;
}

std::optional<std::string> ScriptInterpreter::ActOnAd(const ScenarioCommand& c) {
  if (!m_targets.ads) return "no ads SDK in this run";
  const bool acted =
      c.adAction == AdAction::Close ? m_targets.ads->CloseShownAd() : m_targets.ads->EarnShownAdReward();
  // Having no advertisement to act on is only logged and the script goes on, whereas a run without
  // the SDK fails above.
  if (!acted) m_targets.trace->Emit("log", c.text + ": no advertisement on screen");
  return std::nullopt;
}

}  // namespace fs::app
