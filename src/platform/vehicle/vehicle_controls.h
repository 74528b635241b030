#pragma once
// Maps the player's raw inputs to a VehicleInput, under the touch control scheme chosen
// in the settings.
//
// One object for the whole run: the engine keeps it across scenes, so the scheme the
// menu sets is the one the level scene drives with. The keyboard (arrows and WASD, space
// to brake) and a game controller work under every scheme, added to the on-screen
// controls. A programmatic input (the autopilot, tests) replaces all of them while set.
// Update is called once per frame with that frame's real seconds.

#include <optional>

#include "platform/vehicle/vehicle_input.h"

namespace fs {

// Sees, and may replace, the input the player's vehicle takes in each of its
// fixed steps: a recorder keeps it, a replay gives back the recorded one.
class VehicleStepHook {
public:
  virtual ~VehicleStepHook() = default;
  virtual VehicleInput OnVehicleStep(const VehicleInput& resolved) = 0;
};

class VehicleControls {
public:
  static constexpr float kWheelLockDegrees = 450.0f;
  static constexpr float kWheelReturnDegreesPerSecond = 900.0f;
  static constexpr float kStickDeadZone = 0.15f;

  // Out-of-range numbers change nothing.
  void SetScheme(int scheme);
  void SetScheme(ControlScheme scheme) { m_scheme = scheme; }
  ControlScheme Scheme() const { return m_scheme; }

  VehicleInput Update(const KeyboardState& keys, const PadState& pad,
                      const TouchControlsState& touch, float realDeltaSeconds);
  // The last result of Update.
  const VehicleInput& Current() const { return m_current; }
  // What a vehicle should obey now: the programmatic input while one is set (even
  // before the next Update, and in runs where nothing calls Update), else Current().
  VehicleInput Resolved() const { return m_programmatic ? *m_programmatic : m_current; }

  // What the player's vehicle obeys in this fixed step: Resolved(), through
  // the step hook when one is set. The vehicle calls it once per step.
  VehicleInput ForStep() const { return m_stepHook ? m_stepHook->OnVehicleStep(Resolved()) : Resolved(); }
  // Not owned; null removes it.
  void SetStepHook(VehicleStepHook* hook) { m_stepHook = hook; }
  VehicleStepHook* StepHook() const { return m_stepHook; }

  void SetProgrammaticInput(const VehicleInput& input) { m_programmatic = input; }
  void ClearProgrammaticInput() { m_programmatic.reset(); }
  bool HasProgrammaticInput() const { return m_programmatic.has_value(); }

  // The on-screen wheel's angle, for drawing; it springs back to 0 when let go.
  float SteeringWheelDegrees() const { return m_wheelDegrees; }

private:
  float TouchSteer(const TouchControlsState& touch, float dt);

  ControlScheme m_scheme = ControlScheme::Buttons;
  std::optional<VehicleInput> m_programmatic;
  VehicleStepHook* m_stepHook = nullptr;
  VehicleInput m_current;
  float m_wheelDegrees = 0.0f;
};

}  // namespace fs
