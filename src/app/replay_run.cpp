/*
 * Simulates a recorded attempt again without a window and reports whether it came out as recorded.
 * RunHeadlessReplay reads the file and hands the recording to ReplayHeadless, which builds a whole
 * game around a replay clock and steps a driver to the end; DescribeCheck then sets the driver's
 * findings beside the recorded result. The recording itself is only read.
 */
#include "app/replay_run.h"

#include "app/game_catalog.h"
#include "app/game_services.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "replay/replay_file.h"
#include "state/prefs_keys.h"

namespace fs::app {

namespace {

std::string Seconds(float s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", double(s));
  return text;
}

// An attempt that was left has no deciding frame to name, so the frame is dropped for it; the
// clock is added only when there is a reading.
std::string ResultText(replay::Outcome outcome, uint32_t frame, std::optional<float> clock) {
  std::string text = replay::OutcomeName(outcome);
  if (outcome != replay::Outcome::Left) text += " in frame " + std::to_string(frame);
  if (clock) text += " after " + Seconds(*clock) + " on the clock";
  return text;
}

}  // namespace

ReplayOutcome ReplayHeadless(const replay::Replay& recorded) {
  ReplayOutcome outcome;
  RegisterGameHandlers();
  ServiceOptions serviceOptions;
  serviceOptions.headless = true;
  // The services and the engine below both get the recorded seed; a different one in either could
  // make the run part from the recording.
  serviceOptions.seed = recorded.seed;
  serviceOptions.record = false;
  GameServices services(serviceOptions);
  if (!services.StartError().empty()) {
    outcome.error = services.StartError();
    return outcome;
  }
  // Clock, services and driver are declared before the engine, so they are destroyed after it and
  // outlive its use of them.
  replay::ReplayClock clock;
  EngineSettings settings;
  settings.randomSeed = recorded.seed;
  replay::ReplayDriver driver(recorded);
  Engine engine(clock, settings);
  services.Install(engine);
  // Set before scene 0 loads, so its code already finds the consent given.
  services.Prefs().SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
  services.RegisterScenes(engine);
  // The first scene makes the managers that outlive scenes, as at a start.
  engine.LoadSceneNow(0);
  engine.Frame();
  driver.Begin(engine, services.Controls(), clock);
  while (!driver.Done()) driver.StepFrame();
  outcome.check = driver.Check();
  return outcome;
}

// "(the same)" speaks of the result alone: the bus may still differ on the next line, and
// RunHeadlessReplay then returns 1.
std::string DescribeCheck(const replay::Replay& recorded, const replay::ReplayCheck& check) {
  std::string text;
  text += "recorded: " + ResultText(recorded.outcome, recorded.resultFrame, recorded.clockSeconds) + "\n";
  text += "replayed: " + ResultText(check.outcome, check.resultFrame, check.clockSeconds) +
          (check.SameResult(recorded) ? " (the same)\n" : " (DIFFERENT)\n");
  if (check.firstDifferentSecond)
    text += "the bus first differs at second " + std::to_string(*check.firstDifferentSecond) + " of driving (of " +
            std::to_string(recorded.hashes.size()) + ")\n";
  else
    text += "the bus matches in all " + std::to_string(check.secondsCompared) + " seconds of driving checked\n";
  if (check.ranPastInputs) text += "the bus drove on past the recorded inputs\n";
  return text;
}

int RunHeadlessReplay(const std::string& path, std::FILE* out, std::FILE* err) {
  replay::DecodeResult read = replay::ReadReplayFile(path);
  if (!read.Ok()) {
    std::fprintf(err, "farestage: %s\n", read.error.c_str());
    return 2;
  }
  const replay::Replay& recorded = *read.replay;
  std::fprintf(out, "replay: %s: mode %d, level %d, bus %d, %zu frames\n", path.c_str(), recorded.mode,
               recorded.level, recorded.bus, recorded.frameSeconds.size());
  const std::string build = replay::BuildIdentity();
  if (recorded.buildId != build)
    std::fprintf(out, "recorded by another build (%s; this is %s): playing it all the same\n", recorded.buildId.c_str(),
                 build.c_str());
  ReplayOutcome played = ReplayHeadless(recorded);
  // A game that cannot start also gives 2, so 1 is left to mean a replay that ran and differed.
  if (!played.error.empty()) {
    std::fprintf(err, "farestage: %s\n", played.error.c_str());
    return 2;
  }
  std::fprintf(out, "%s", DescribeCheck(recorded, played.check).c_str());
  std::fflush(out);
  return played.check.Matches(recorded) ? 0 : 1;
}

}  // namespace fs::app
