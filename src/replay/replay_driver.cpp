/*
 * Plays a recorded attempt back through the running engine. Begin installs the driver as frame
 * system, level log and step hook, and loads the level; each StepFrame then sets the clock and
 * time scale and runs one engine frame. During that frame the engine calls back: FrameStep presses
 * the commands due, OnVehicleStep supplies the bus's input and OnLevelResult notes the result.
 * Commands and scales go by the frame count, inputs and hashes by the bus's own step count, and
 * m_check gathers how the run compares.
 */
#include "replay/replay_driver.h"

#include "level/player_handler_vx.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/vehicle_drive.h"
#include "platform/vehicle/vehicle_registry.h"
#include "replay/bus_state.h"
#include "state/prefs_keys.h"
#include "world/player_vx.h"

namespace fs::replay {

namespace {

constexpr int kLevelSceneIndex = 2;

Player_VX* CurrentPlayer(Engine& engine) {
  const VehicleRegistry* registry = engine.Service<VehicleRegistry>();
  auto* drive = registry ? dynamic_cast<VehicleDrive*>(registry->Current()) : nullptr;
  return drive ? drive->Object().GetComponent<Player_VX>() : nullptr;
}

}  // namespace

// Level commands go to the level handler, the indicators to the Player_VX on the current bus. A
// command whose target is not there is dropped without a word.
void PressLevelCommand(Engine& engine, LevelCommand command) {
  PlayerHandler_VX* level = PlayerHandler_VX::Instance();
  if (level && !level->IsAlive()) level = nullptr;
  Player_VX* bus = CurrentPlayer(engine);
  switch (command) {
    case LevelCommand::StoryLine:
      if (level) level->OnclickStoryLine();
      return;
    case LevelCommand::SkipCutscene:
      if (level) level->OnCutSceneClick();
      return;
    case LevelCommand::Pause:
      if (level) level->OnClickPause_VX();
      return;
    case LevelCommand::Resume:
      if (level) level->OnClickResume_VX();
      return;
    case LevelCommand::Horn:
      if (level) level->OnHorn();
      return;
    case LevelCommand::LeftIndicator:
      if (bus) bus->OnLIndicator();
      return;
    case LevelCommand::RightIndicator:
      if (bus) bus->OnRIndicator();
      return;
    case LevelCommand::Driver1:
      if (level) level->ClickDriver1();
      return;
    case LevelCommand::Driver2:
      if (level) level->ClickDriver2();
      return;
    case LevelCommand::Driver3:
      if (level) level->ClickDriver3();
      return;
    case LevelCommand::SetCheckPoints:
      if (level) level->SetCheckPoints();
      return;
  }
}

ReplayDriver::ReplayDriver(Replay replay) : m_replay(std::move(replay)) {}

ReplayDriver::~ReplayDriver() {
  // Made before the engine and ended after it: only the controls are left.
  if (m_controls && m_controls->StepHook() == this) m_controls->SetStepHook(nullptr);
}

// Undoes Begin while the engine still lives; a second call finds no engine and returns. The log
// and the hook are cleared only if they still point here, so one set by someone else since then
// stays.
void ReplayDriver::Remove() {
  if (!m_engine) return;
  m_engine->RemoveFrameSystem(this);
  if (m_engine->Service<LevelLog>() == this) m_engine->SetService<LevelLog>(nullptr);
  if (m_controls && m_controls->StepHook() == this) m_controls->SetStepHook(nullptr);
  m_engine = nullptr;
}

void ReplayDriver::Begin(Engine& engine, VehicleControls& controls, ReplayClock& clock) {
  m_engine = &engine;
  m_controls = &controls;
  m_clock = &clock;
  engine.AddFrameSystem(this, FramePhase::Poll);
  engine.SetService<LevelLog>(this);
  // Hooked up before Restart loads the level, so calls made from the first frame on reach the
  // driver. Only addresses are kept: the engine, controls and clock are not owned.
  controls.SetStepHook(this);
  Restart();
}

// Needs an earlier Begin. The mode, level, bus and clock are set before the scene loads, because
// the level is built from them.
void ReplayDriver::Restart() {
  Engine& engine = *m_engine;
  m_frame = 0;
  m_nextCommand = m_nextScale = m_step = 0;
  m_elapsed = 0;
  m_check = {};
  PrefsStore& prefs = engine.Prefs();
  prefs.SetInt(prefs::kCurrentModeQZ, m_replay.mode);
  prefs.SetInt(prefs::kSelectedLevel, m_replay.level);
  prefs.SetInt(prefs::kSelectedVehicle, m_replay.bus);
  m_now = m_replay.start.clockSample;
  m_scale = m_replay.start.scale;
  m_clock->Set(m_now);
  engine.RestoreTime(m_replay.start);
  engine.LoadSceneNow(kLevelSceneIndex);
}

void ReplayDriver::StepFrame() {
  if (!m_engine || Done()) return;
  // Read before the count goes up: frames count from 1, so frameSeconds[0] belongs to frame 1.
  const double step = m_replay.frameSeconds[m_frame];
  ++m_frame;
  // The recorded sample itself: the difference was taken from two samples
  // close enough that adding it back gives the later one exactly.
  m_now += step;
  m_elapsed += step;
  m_clock->Set(m_now);
  Press(FramePass::BetweenFrames);
  // Several changes may be due at once, and the last one holds. With changes at frames 1 and 40,
  // frames 1 to 39 run at the first scale.
  while (m_nextScale < m_replay.scales.size() && m_replay.scales[m_nextScale].frame <= m_frame)
    m_scale = m_replay.scales[m_nextScale++].scale;
  // The recorded run's scale, whatever this run's pop-ups and advertisements
  // did: they answer the outside world, which a replay does not have.
  m_engine->SetTimeScale(m_scale);
  m_engine->Frame();
}

// Goes through the commands in their recorded order. One left over from an earlier frame is
// dropped; one for a later frame, or for this frame's other pass, ends the loop and waits. A Poll
// command of frame 12 thus stops the BetweenFrames call and is pressed by FrameStep within the
// same frame.
void ReplayDriver::Press(FramePass pass) {
  while (m_nextCommand < m_replay.commands.size()) {
    const Command& c = m_replay.commands[m_nextCommand];
    if (c.frame < m_frame) {
      ++m_nextCommand;
      continue;
    }
    if (c.frame > m_frame || c.pass != pass) return;
    ++m_nextCommand;
    PressLevelCommand(*m_engine, c.command);
  }
}

void ReplayDriver::FrameStep(float, float) { Press(FramePass::Poll); }

VehicleInput ReplayDriver::OnVehicleStep(const VehicleInput&) {
  const size_t step = m_step++;
  // The hook runs before the step is driven, so at step 60 the bus has taken steps 0 to 59, and
  // its state belongs to hashes[0], the first second. Step 120 goes with hashes[1].
  if (step > 0 && step % kStepsPerHash == 0) {
    const size_t k = step / kStepsPerHash - 1;
    if (k < m_replay.hashes.size()) {
      m_check.secondsCompared = uint32_t(k + 1);
      // Only the first difference is kept; after it no more hashes are worked out, though the
      // seconds go on being counted.
      if (!m_check.firstDifferentSecond && HashBusState(*m_engine) != m_replay.hashes[k])
        m_check.firstDifferentSecond = uint32_t(k + 1);
    }
  }
  // Past the recorded inputs the bus gets a neutral one, and the check notes it.
  if (step >= m_replay.inputs.size()) {
    m_check.ranPastInputs = true;
    return VehicleInput{};
  }
  return m_replay.inputs[step];
}

void ReplayDriver::OnLevelResult(bool won, std::optional<float> clockSeconds) {
  // The first result counts; later ones are ignored.
  if (m_check.outcome != Outcome::Left) return;
  m_check.outcome = won ? Outcome::Won : Outcome::Failed;
  m_check.resultFrame = m_frame;
  m_check.clockSeconds = clockSeconds;
}

}  // namespace fs::replay
