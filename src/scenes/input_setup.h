#pragma once
// InputSetup: what the player set up for their devices, one object for the
// whole run (an engine service, like the vehicle package's controls): the
// keys and pad inputs of every action, the pad's dead zone and response
// curve, and the tilt's level, dead zone, sensitivity and smoothing. All of
// it is kept in the prefs store beside the game's own keys, under names of
// ours ("InputKeys.<action>", "InputPad.<action>", "InputPad..."/"InputTilt..."),
// read once at start and written on every change.
//
// It is also the meeting point of the window and the settings screen: the
// window's driving controls feed it each frame's input (a rebinding waiting
// for its key takes it from there, the last motion-sensor reading is kept
// for "hold level"), and the screen reads what to show. Main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/input_state.h"

namespace fs {
class PrefsStore;
}

namespace scenes {

enum class InputAction : int {
  Accelerate,
  Reverse,
  SteerLeft,
  SteerRight,
  Brake,
  Handbrake,
  CycleCamera,
  LookBack,
  Horn,
  Pause,
  Count
};
inline constexpr int kInputActionCount = int(InputAction::Count);

// One input of a pad: a button, or one half of an axis (a stick pushed one
// way, a trigger pulled).
struct PadInput {
  enum class Kind : std::uint8_t { None, Button, AxisPlus, AxisMinus };
  Kind kind = Kind::None;
  std::uint8_t index = 0;  // fs::GamepadButton or fs::GamepadAxis
  constexpr bool operator==(const PadInput&) const = default;
};

struct ActionBinding {
  std::array<fs::Key, 2> keys{fs::Key::Unknown, fs::Key::Unknown};
  std::array<PadInput, 2> pad{};
  constexpr bool operator==(const ActionBinding&) const = default;
};

// A setting the screen steps through, in whole numbers.
enum class InputSetting : int { PadDeadZone, PadCurve, TiltDeadZone, TiltSensitivity, TiltSmoothing, Count };
inline constexpr int kInputSettingCount = int(InputSetting::Count);

struct SettingRange {
  int min, max, step, defaultValue;
};

class InputSetup {
 public:
  InputSetup();

  [[nodiscard]] static std::string_view ActionName(InputAction a);   // stored: "Accelerate"
  [[nodiscard]] static std::string_view ActionLabel(InputAction a);  // shown: "Accelerate"
  [[nodiscard]] static ActionBinding DefaultBinding(InputAction a);
  [[nodiscard]] static SettingRange Range(InputSetting s);

  // Reads what is stored; a key that is absent or does not read keeps the default.
  void Load(fs::PrefsStore& prefs);
  // Every binding and setting back to its default, written to the store.
  void RestoreDefaults(fs::PrefsStore& prefs);

  [[nodiscard]] const ActionBinding& Binding(InputAction a) const { return m_bindings[std::size_t(a)]; }
  // Binds `key` (or `pad`) alone to the action; an action that had it loses it.
  void BindKey(fs::PrefsStore& prefs, InputAction a, fs::Key key);
  void BindPad(fs::PrefsStore& prefs, InputAction a, PadInput pad);

  [[nodiscard]] int Setting(InputSetting s) const { return m_settings[std::size_t(s)]; }
  // One step up (+1) or down (-1), kept in its range and stored.
  void StepSetting(fs::PrefsStore& prefs, InputSetting s, int direction);
  // The pad's dead zone 0..1 and response exponent (1 linear).
  [[nodiscard]] float PadDeadZone() const;
  [[nodiscard]] float PadCurve() const;

  // Reads the actions from this frame's input; once a frame, before the
  // questions below.
  void Poll(const fs::InputState& in);
  // How far an action is held: 0 or 1 for keys and buttons, the push of a
  // stick or trigger for an axis (the pad's dead zone and curve applied).
  [[nodiscard]] float Value(InputAction a) const { return m_values[std::size_t(a)]; }
  [[nodiscard]] bool Held(InputAction a) const { return Value(a) >= 0.5f; }
  // Came to be held during this poll.
  [[nodiscard]] bool Pressed(InputAction a) const { return m_pressed[std::size_t(a)]; }

  // Rebinding: the next key (or pad input) pressed goes to the action.
  enum class Device { Keyboard, Pad };
  void BeginCapture(InputAction a, Device d);
  void CancelCapture() { m_capture.reset(); }
  [[nodiscard]] bool Capturing(InputAction a, Device d) const {
    return m_capture && m_capture->action == a && m_capture->device == d;
  }
  [[nodiscard]] bool CapturingAny() const { return m_capture.has_value(); }
  // Called with each frame's input by the window. Escape (or the pad's Back)
  // gives up; the press that started the capture is not taken, as every
  // input must be let go first. Returns true when something was bound.
  bool Feed(fs::PrefsStore& prefs, const fs::InputState& in);

  // The motion sensor, as last read: the tilt in degrees (rolled right is
  // positive), or none until a reading has come.
  void SetTiltReading(std::optional<float> rollDegrees) { m_tiltRoll = rollDegrees; }
  [[nodiscard]] std::optional<float> TiltReading() const { return m_tiltRoll; }
  // "Hold level": the reading now is the tilt that steers straight on.
  bool HoldLevel(fs::PrefsStore& prefs);
  [[nodiscard]] float TiltLevelDegrees() const { return m_tiltLevelDegrees; }
  // The tilt's steering now, -1..1, from the last reading: level taken
  // off, dead zone, sensitivity (100 % turns to the lock at 30 degrees)
  // and smoothing over `realSeconds`. 0 without a reading.
  float TiltSteer(float realSeconds);
  // The roll of a motion sensor's gravity reading (SDL's axes: x right,
  // y up): the device tipped to the right is positive.
  [[nodiscard]] static std::optional<float> RollFromGravity(float x, float y, float z);

  // Names as the screen shows them ("Up / W", "RT / A") and as they are stored.
  [[nodiscard]] static std::string KeysLabel(const ActionBinding& b);
  [[nodiscard]] static std::string PadLabel(const ActionBinding& b);
  [[nodiscard]] static std::string_view KeyName(fs::Key k);
  [[nodiscard]] static std::optional<fs::Key> KeyFromName(std::string_view name);
  [[nodiscard]] static std::string PadInputName(PadInput p);
  [[nodiscard]] static std::optional<PadInput> PadInputFromName(std::string_view name);

 private:
  void SaveBinding(fs::PrefsStore& prefs, InputAction a) const;
  [[nodiscard]] float PadValue(PadInput p, const fs::GamepadState& pad) const;
  [[nodiscard]] float KeyValue(fs::Key k, const fs::InputState& in) const;
  // Anything held at all: keys, pad buttons, an axis pushed past half.
  [[nodiscard]] static bool AnythingHeld(const fs::InputState& in);

  std::array<ActionBinding, kInputActionCount> m_bindings;
  std::array<int, kInputSettingCount> m_settings{};
  struct Capture {
    InputAction action;
    Device device;
    bool armed = false;  // everything was let go since it began
  };
  std::optional<Capture> m_capture;
  std::array<float, kInputActionCount> m_values{};
  std::array<bool, kInputActionCount> m_pressed{};
  std::optional<float> m_tiltRoll;
  float m_tiltLevelDegrees = 0;
  float m_tiltSmoothed = 0;
};

}  // namespace scenes
