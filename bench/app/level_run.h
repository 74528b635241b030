#pragma once
// A level of the real game brought into play for benchmarks: the game's data
// and services as the headless runner has them, the saves choosing the mode
// and level, the story-line button pressed, the autopilot at the wheel, and
// frames run until the bus is in play and some way along.

#include <chrono>
#include <memory>

#include "app/game_services.h"
#include "level/player_handler_vx.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_system.h"
#include "state/prefs_keys.h"

namespace fs::bench {

inline constexpr double kFrameSeconds = 1.0 / 60.0;
// Long enough to reach the level's busy part, short of its end.
inline constexpr int kWarmFrames = 600;

inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Brackets the fixed-step systems: one before the physics system, one after
// the autopilot.
class StepMark final : public FixedStepSystem {
 public:
  void FixedStep(float) override { at = WallSeconds(); }
  double at = 0;
};

// Lifetime order: services, then the engine, as the headless runner has it.
struct LevelRun {
  // `audio`: the engine's audio output from the start (the window's mixer,
  // say); the headless recording one when null.
  LevelRun(int mode, int level, int warmFrames = kWarmFrames, std::unique_ptr<AudioOutput> audio = nullptr)
      : services(Options()) {
    if (audio) engine.SetAudioOutput(std::move(audio));
    engine.AddFixedStepSystem(&before);
    services.Install(engine);
    engine.AddFixedStepSystem(&after);
    physics = engine.Service<PhysicsSystem>();
    physics->SetProfilingClock(WallSeconds);
    PrefsStore& prefs = services.Prefs();
    prefs.SetString(prefs::kIsPrivacyAccepted, prefs::kYes);
    prefs.SetInt(prefs::kCurrentModeQZ, mode);
    prefs.SetInt(prefs::kSelectedLevel, level);
    prefs.SetInt(prefs::kSelectedVehicle, 0);
    ok = services.DataError().empty() && services.RegisterScenes(engine);
    if (!ok) return;
    engine.LoadSceneNow(0);
    engine.LoadScene(2);
    engine.Frame();
    Frames(120);
    auto* handler = engine.FindObjectOfType<PlayerHandler_VX>();
    ok = handler != nullptr;
    if (!ok) return;
    services.Autopilot().on = true;
    handler->OnclickStoryLine();
    // Intro cutscene and countdown, then the bus in play for a while.
    for (int i = 0; i < 60 * 60 && !handler->VX_EngineStart; ++i) Frames(1);
    ok = handler->VX_EngineStart;
    Frames(warmFrames);
  }

  static app::ServiceOptions Options() {
    app::ServiceOptions o;
    o.headless = true;
    return o;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(kFrameSeconds);
      engine.Frame();
    }
  }

  app::GameServices services;
  ManualClock clock;
  Engine engine{clock};
  StepMark before, after;
  PhysicsSystem* physics = nullptr;
  bool ok = false;
};

}  // namespace fs::bench
