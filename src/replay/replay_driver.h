#pragma once
// Plays a recorded attempt back into an engine: the level scene built at the
// recorded moment of the engine's timeline, each frame given the recorded
// clock step and time scale, the recorded buttons pressed in the same pass
// of the same frame, and the bus fed the recorded input in each of its
// steps. Along the way it hashes the bus's state as the recording did and
// notes the first second where the two differ, and the result the level
// comes to.
//
// The engine must have the game's services and scenes, a ReplayClock as its
// clock, and the store must hold nothing that the level would read other
// than what Begin writes. Begin once, then StepFrame until Done. Main thread
// only; make it before the engine (it must outlive it) and end it before the
// controls.

#include <cstdint>
#include <optional>

#include "platform/engine/clock.h"
#include "platform/engine/engine.h"
#include "platform/vehicle/vehicle_controls.h"
#include "replay/replay.h"
#include "state/level_log.h"

namespace fs::replay {

// A clock set to exact values, so that a replay's frames see the recorded
// run's own samples.
class ReplayClock final : public Clock {
 public:
  double NowSeconds() override { return m_now; }
  void Set(double seconds) { m_now = seconds; }

 private:
  double m_now = 0;
};

struct ReplayCheck {
  Outcome outcome = Outcome::Left;  // what the replay came to
  uint32_t resultFrame = 0;
  std::optional<float> clockSeconds;
  // The first second (from 1) whose hash differs, if any.
  std::optional<uint32_t> firstDifferentSecond;
  uint32_t secondsCompared = 0;
  // The bus took more steps than the recording holds.
  bool ranPastInputs = false;
  [[nodiscard]] bool SameResult(const Replay& r) const {
    return outcome == r.outcome && resultFrame == r.resultFrame && clockSeconds == r.clockSeconds;
  }
  [[nodiscard]] bool Matches(const Replay& r) const {
    return SameResult(r) && !firstDifferentSecond && !ranPastInputs;
  }
};

class ReplayDriver final : public FrameSystem, public VehicleStepHook, public LevelLog {
 public:
  explicit ReplayDriver(Replay replay);
  ~ReplayDriver() override;
  ReplayDriver(const ReplayDriver&) = delete;
  ReplayDriver& operator=(const ReplayDriver&) = delete;

  // Writes the level's choice into the store, puts the engine's time where
  // the recording began and builds the level scene. Between frames.
  void Begin(Engine& engine, VehicleControls& controls, ReplayClock& clock);
  // Back to the recording's first moment, the level scene built again, as
  // a rewind that simulates forward from there. Between frames.
  void Restart();
  // Runs the next recorded frame.
  void StepFrame();
  [[nodiscard]] bool Done() const { return m_frame >= m_replay.frameSeconds.size(); }
  // Frames played, and of them in all.
  [[nodiscard]] uint32_t Frame() const { return m_frame; }
  [[nodiscard]] uint32_t Frames() const { return uint32_t(m_replay.frameSeconds.size()); }
  // Seconds of the recorded run's clock from its start to the frame played.
  [[nodiscard]] double ElapsedSeconds() const { return m_elapsed; }
  // The next recorded frame's clock step (0 when done).
  [[nodiscard]] double NextFrameSeconds() const { return Done() ? 0.0 : m_replay.frameSeconds[m_frame]; }
  [[nodiscard]] const Replay& Recorded() const { return m_replay; }
  [[nodiscard]] const ReplayCheck& Check() const { return m_check; }

  // FrameSystem (poll phase): the buttons pressed with the frame's events.
  void FrameStep(float gameDelta, float realDelta) override;
  VehicleInput OnVehicleStep(const VehicleInput& resolved) override;
  // The replay's own buttons are pressed by the replay; a press from
  // anywhere else changes nothing it keeps.
  void OnLevelCommand(LevelCommand) override {}
  void OnLevelResult(bool won, std::optional<float> clockSeconds) override;

 private:
  void Press(FramePass pass);
  void Remove();

  Replay m_replay;
  Engine* m_engine = nullptr;
  VehicleControls* m_controls = nullptr;
  ReplayClock* m_clock = nullptr;
  uint32_t m_frame = 0;
  size_t m_nextCommand = 0;
  size_t m_nextScale = 0;
  size_t m_step = 0;
  double m_now = 0;
  double m_elapsed = 0;
  double m_scale = 1;
  ReplayCheck m_check;
};

// Presses the level's button for a command, as the scene's button would.
void PressLevelCommand(Engine& engine, LevelCommand command);

}  // namespace fs::replay
