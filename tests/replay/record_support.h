#pragma once
// A level played in the real game, headless, by a scenario script, with the
// recorder on: the attempts it recorded, in order. The script starts once
// the level scene is up, as a player's would after the loading screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include <string>
#include <vector>

#include "app/game_catalog.h"
#include "app/game_services.h"
#include "app/scenario_script.h"
#include "app/script_interpreter.h"
#include "app/trace_writer.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/prefs_keys.h"

namespace fs::replay::testing_support {

inline std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The autopilot's drive to the end of the level, started as a player starts
// it: by clicking the story-line button (which does more than its handler).
inline std::string AutopilotWin(int mode, int level) {
  std::string script = "wait 2\nautopilot on\nclick StoryLineBtn\n";
  if (mode == 1 && level == 1) script += "until show driverbtn 200\nclick Driver1\n";
  return script + "until analytics completemode" + TwoDigits(mode) + "level" + TwoDigits(level) + " 400\n";
}

// What a test adds to the run: after the services are installed, and after
// every frame; and the clock's step for each frame (from 1), 1/60 s if none.
struct RunHooks {
  std::function<void(Engine&, app::GameServices&)> setup;
  std::function<void(Engine&)> eachFrame;
  std::function<double(uint64_t frame)> frameSeconds;
};

inline std::vector<Replay> RecordLevel(int mode, int level, const std::string& script, const RunHooks& hooks = {}) {
  std::vector<Replay> attempts;
  app::RegisterGameHandlers();
  app::ServiceOptions options;
  options.headless = true;
  app::GameServices services(options);
  EXPECT_EQ(services.StartError(), "");
  services.Recorder().SetOnFinished([&](const Replay& r) { attempts.push_back(r); });
  ManualClock clock;
  Engine engine(clock);
  services.Install(engine);
  if (hooks.setup) hooks.setup(engine, services);
  app::TraceWriter trace(engine);
  trace.WatchPrefs(services.Prefs());
  trace.WatchAnalytics(services.Analytics());
  services.Prefs().SetString(prefs::kIsPrivacyAccepted, "Yes");
  services.Prefs().SetInt(prefs::kCurrentModeQZ, mode);
  services.Prefs().SetInt(prefs::kSelectedLevel, level);
  services.RegisterScenes(engine);
  engine.LoadSceneNow(0);
  app::StartAtScene(engine, 2);
  engine.Frame();
  uint64_t frame = 0;
  auto step = [&] {
    ++frame;
    clock.Advance(hooks.frameSeconds ? hooks.frameSeconds(frame) : 1.0 / 60.0);
    engine.Frame();
    if (hooks.eachFrame) hooks.eachFrame(engine);
  };
  app::ScenarioParseResult parsed = app::ParseScenario(script, "(replay test)");
  EXPECT_TRUE(parsed.Ok()) << parsed.error;
  if (!parsed.Ok()) return attempts;
  app::ScriptInterpreter interpreter({&engine, &trace, step, &services.Ads(), &services.Autopilot()}, {});
  const app::RunResult result = interpreter.Run(*parsed.scenario);
  EXPECT_NE(result.outcome, app::RunOutcome::Failed) << result.message;
  // What is still being recorded ends with the run, as when a window closes.
  services.Recorder().Finish();
  return attempts;
}

}  // namespace fs::replay::testing_support
