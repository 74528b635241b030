#include "replay/replay_recorder.h"

#include "level/player_handler_vx.h"
#include "platform/prefs/prefs_store.h"
#include "replay/bus_state.h"
#include "state/prefs_keys.h"

namespace fs::replay {

namespace {

constexpr int kLevelSceneIndex = 2;
// Room for an attempt of this many steps from the start (the longest level
// clock is a little over three minutes at 60 steps a second), so that the
// lists do not grow in the middle of a drive; a longer one grows as before.
constexpr size_t kRoomSteps = 4 * 60 * 60;

}  // namespace

Recorder::Recorder(RecorderSettings settings) : m_settings(std::move(settings)) {
  if (m_settings.buildId.empty()) m_settings.buildId = BuildIdentity();
}

Recorder::~Recorder() {
  // The engine has ended by now (it finished the attempt as it did); only the
  // controls are left to unhook.
  if (m_controls && m_controls->StepHook() == this) m_controls->SetStepHook(nullptr);
}

void Recorder::Install(Engine& engine, VehicleControls& controls) {
  m_engine = &engine;
  m_controls = &controls;
  engine.AddObserver(this);
  engine.AddFrameSystem(this, FramePhase::Poll);
  engine.SetService<LevelLog>(this);
  controls.SetStepHook(this);
}

void Recorder::Uninstall() {
  if (!m_engine) return;
  Finish();
  m_engine->RemoveObserver(this);
  m_engine->RemoveFrameSystem(this);
  if (m_engine->Service<LevelLog>() == this) m_engine->SetService<LevelLog>(nullptr);
  if (m_controls && m_controls->StepHook() == this) m_controls->SetStepHook(nullptr);
  m_engine = nullptr;
  m_controls = nullptr;
}

uint32_t Recorder::FrameIndex() const { return uint32_t(m_engine->GetTime().FrameCount() - m_startFrame); }

void Recorder::OnSceneLoaded(int buildIndex, std::string_view) {
  Finish();
  if (buildIndex != kLevelSceneIndex) return;
  m_replay = Replay{};
  m_replay.buildId = m_settings.buildId;
  m_replay.seed = m_settings.seed;
  PrefsStore& prefs = m_engine->Prefs();
  m_replay.mode = prefs.GetInt(prefs::kCurrentModeQZ);
  m_replay.level = prefs.GetInt(prefs::kSelectedLevel);
  m_replay.bus = prefs.GetInt(prefs::kSelectedVehicle);
  m_replay.frameSeconds.reserve(kRoomSteps);
  m_replay.inputs.reserve(kRoomSteps);
  m_replay.hashes.reserve(kRoomSteps / kStepsPerHash + 1);
  m_replay.poses.reserve(kRoomSteps / kStepsPerPose + 1);
  m_replay.start = m_engine->SaveTime();
  m_startFrame = m_replay.start.frame;
  m_lastSample = m_replay.start.clockSample;
  m_lastScale = m_replay.start.scale;
  m_recording = true;
  m_resultIn = false;
}

void Recorder::OnComponentDestroyed(Component& component) {
  // The level's controller ends with its scene, or with the engine.
  if (m_recording && dynamic_cast<PlayerHandler_VX*>(&component)) Finish();
}

void Recorder::FrameStep(float, float) {
  if (!m_recording) return;
  // The frame of the result has ended: every step it ran is kept.
  if (m_resultIn) return Finish();
  const double sample = m_engine->SaveTime().clockSample;
  m_replay.frameSeconds.push_back(sample - m_lastSample);
  m_lastSample = sample;
  const double scale = m_engine->GetTime().FrameTimeScale();
  if (scale != m_lastScale) {
    m_replay.scales.push_back({FrameIndex(), scale});
    m_lastScale = scale;
  }
}

VehicleInput Recorder::OnVehicleStep(const VehicleInput& resolved) {
  if (!m_recording) return resolved;
  const size_t step = m_replay.inputs.size();
  if (step > 0 && step % kStepsPerHash == 0) m_replay.hashes.push_back(HashBusState(*m_engine));
  if (step % kStepsPerPose == 0) m_replay.poses.push_back(BusPose(*m_engine).value_or(Pose{}));
  const VehicleInput input = Quantize(resolved);
  m_replay.inputs.push_back(input);
  return input;
}

void Recorder::OnLevelCommand(LevelCommand command) {
  if (!m_recording || m_resultIn) return;
  const FramePass pass = m_engine->CurrentPass();
  // What the frame's own passes press, the replay's frames press again.
  if (pass == FramePass::Simulation) return;
  const uint32_t frame = FrameIndex() + (pass == FramePass::BetweenFrames ? 1 : 0);
  m_replay.commands.push_back({frame, pass, command});
}

void Recorder::OnLevelResult(bool won, std::optional<float> clockSeconds) {
  if (!m_recording || m_resultIn) return;
  m_replay.outcome = won ? Outcome::Won : Outcome::Failed;
  m_replay.resultFrame = FrameIndex();
  m_replay.clockSeconds = clockSeconds;
  // A result in one of the frame's fixed steps has more steps of the same
  // frame after it (a slow frame on the wall clock runs several), and a
  // replay runs whole frames: the attempt ends with its frame.
  m_resultIn = true;
}

void Recorder::Finish() {
  if (!m_recording) return;
  m_recording = false;
  m_resultIn = false;
  if (m_replay.inputs.empty() && m_replay.commands.empty()) return;
  if (m_onFinished) m_onFinished(m_replay);
}

}  // namespace fs::replay
