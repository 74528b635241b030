#pragma once
// Records every level attempt of a run: from the moment the level scene is
// built to the level's result, or to the scene's end when the player leaves
// (restart, home, the window closed) before one.
//
// It hooks in where the outside reaches the simulation: the clock's step of
// each frame and the time scale the frame ran with (a poll-phase frame
// system), the input the player's bus takes in each fixed step (the vehicle
// controls' step hook, which also rounds that input to the replay's grid so
// that the run drives with exactly what is kept), and the level's buttons
// and result (the engine's LevelLog service). Buttons pressed by the
// simulation itself (a sequence, a rule) are not kept: a replay does them
// again by itself.
//
// The attempt ends with the frame in which the level's result comes.
//
// Ownership: one per engine, installed once. It must outlive the engine (or
// be uninstalled before the engine ends) and end before the controls; an
// attempt still running when the engine ends is finished as left then.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_controls.h"
#include "replay/replay.h"
#include "state/level_log.h"

namespace fs::replay {

struct RecorderSettings {
  uint64_t seed = 1;
  std::string buildId;  // empty: BuildIdentity()
};

class Recorder final : public EngineObserver, public FrameSystem, public VehicleStepHook, public LevelLog {
 public:
  using FinishedFn = std::function<void(const Replay&)>;

  explicit Recorder(RecorderSettings settings = {});
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void Install(Engine& engine, VehicleControls& controls);
  void Uninstall();
  // Called with each attempt once it is over (and held at least one step of
  // driving or one button).
  void SetOnFinished(FinishedFn fn) { m_onFinished = std::move(fn); }

  [[nodiscard]] bool Recording() const { return m_recording; }
  // The attempt being recorded, as it stands.
  [[nodiscard]] const Replay& Current() const { return m_replay; }
  // Ends the attempt being recorded, if any, as left.
  void Finish();

  // EngineObserver
  void OnSceneLoaded(int buildIndex, std::string_view name) override;
  void OnComponentDestroyed(Component& component) override;
  // FrameSystem (poll phase)
  void FrameStep(float gameDelta, float realDelta) override;
  // VehicleStepHook
  VehicleInput OnVehicleStep(const VehicleInput& resolved) override;
  // LevelLog
  void OnLevelCommand(LevelCommand command) override;
  void OnLevelResult(bool won, std::optional<float> clockSeconds) override;

 private:
  uint32_t FrameIndex() const;

  RecorderSettings m_settings;
  Engine* m_engine = nullptr;
  VehicleControls* m_controls = nullptr;
  FinishedFn m_onFinished;
  bool m_recording = false;
  // The level's result came in the frame being run; the attempt ends with it.
  bool m_resultIn = false;
  Replay m_replay;
  uint64_t m_startFrame = 0;
  double m_lastSample = 0;
  double m_lastScale = 1;
};

}  // namespace fs::replay
