/*
 * Keeps which keys and pad inputs drive each action, together with the pad and tilt settings, and
 * turns raw input into a value from 0 to 1 and a pressed flag per action. The constructor fills in
 * defaults, Load lays stored choices over them, and later changes are written to the preferences
 * at once. Poll works out the actions' values from an input state. Rebinding runs beside it:
 * BeginCapture opens a capture, and Feed, called with successive input states, waits for release
 * and then for the new input. Tilt has its own path, through HoldLevel and TiltSteer.
 */
#include "scenes/input_setup.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/prefs/prefs_store.h"
#include "platform/render/synthetic_input.h"

namespace scenes {

namespace {

using fs::GamepadAxis;
using fs::GamepadButton;
using fs::Key;

// In InputAction order. These names become part of the preference keys, so renaming one would
// orphan the bindings already stored under it; kActionLabels holds the separate wording for
// display.
constexpr std::string_view kActionNames[] = {"Accelerate", "Reverse",    "SteerLeft", "SteerRight", "Brake",
                                             "Handbrake",  "CycleCamera", "LookBack",  "Horn",       "Pause"};
constexpr std::string_view kActionLabels[] = {"Accelerate", "Reverse", "Steer left", "Steer right", "Brake",
                                              "Handbrake",  "Camera",  "Look back",  "Horn",        "Pause"};
static_assert(std::size(kActionNames) == std::size_t(kInputActionCount));
static_assert(std::size(kActionLabels) == std::size_t(kInputActionCount));

constexpr std::string_view kSettingKeys[] = {"InputPadDeadZone", "InputPadCurve", "InputTiltDeadZone",
                                             "InputTiltSensitivity", "InputTiltSmoothing"};
static_assert(std::size(kSettingKeys) == std::size_t(kInputSettingCount));
// The level the tilt steers straight at, hundredths of a degree.
constexpr std::string_view kTiltLevelKey = "InputTiltLevel";

constexpr PadInput Button(GamepadButton b) { return {PadInput::Kind::Button, std::uint8_t(b)}; }
constexpr PadInput Plus(GamepadAxis a) { return {PadInput::Kind::AxisPlus, std::uint8_t(a)}; }
constexpr PadInput Minus(GamepadAxis a) { return {PadInput::Kind::AxisMinus, std::uint8_t(a)}; }

std::string StoredKey(std::string_view prefix, InputAction a) {
  return std::string(prefix) + std::string(kActionNames[std::size_t(a)]);
}

// Key names as stored and shown, in the order of fs::Key after Unknown.
constexpr std::string_view kKeyNames[] = {
    "A",     "B",     "C",   "D",      "E",         "F",  "G",    "H",    "I",     "J",      "K",      "L",
    "M",     "N",     "O",   "P",      "Q",         "R",  "S",    "T",    "U",     "V",      "W",      "X",
    "Y",     "Z",     "0",   "1",      "2",         "3",  "4",    "5",    "6",     "7",      "8",      "9",
    "F1",    "F2",    "F3",  "F4",     "F5",        "F6", "F7",   "F8",   "F9",    "F10",    "F11",    "F12",
    "Space", "Enter", "Esc", "Tab",    "Backspace", "Up", "Down", "Left", "Right", "LShift", "RShift", "LCtrl",
    "RCtrl", "LAlt",  "RAlt"};
// Unknown has no name, so the table is one shorter than the enum and Key(1) sits at index 0.
// KeyName subtracts that 1 and KeyFromName adds it back.
static_assert(std::size(kKeyNames) == std::size_t(Key::Count) - 1);

constexpr std::string_view kButtonLabels[] = {"A",  "B",  "X",  "Y",          "Back",       "Guide",      "Start",     "LS",
                                              "RS", "LB", "RB", "D \u25B2", "D \u25BC", "D \u25C0", "D \u25B6"};
static_assert(std::size(kButtonLabels) == std::size_t(GamepadButton::Count));

std::string AxisLabel(PadInput p) {
  const bool plus = p.kind == PadInput::Kind::AxisPlus;
  switch (GamepadAxis(p.index)) {
    // The stick and the way it is pushed, as arrows.
    case GamepadAxis::LeftX: return plus ? "LS \u25B6" : "LS \u25C0";
    // On the Y axes the positive direction is down, the reverse of what the plus sign suggests.
    case GamepadAxis::LeftY: return plus ? "LS \u25BC" : "LS \u25B2";
    case GamepadAxis::RightX: return plus ? "RS \u25B6" : "RS \u25C0";
    case GamepadAxis::RightY: return plus ? "RS \u25BC" : "RS \u25B2";
    case GamepadAxis::TriggerLeft: return "LT";
    case GamepadAxis::TriggerRight: return "RT";
    default: return "?";
  }
}

std::string PadLabelOf(PadInput p) {
  if (p.kind == PadInput::Kind::None) return {};
  if (p.kind == PadInput::Kind::Button)
    return p.index < std::size(kButtonLabels) ? std::string(kButtonLabels[p.index]) : "?";
  return AxisLabel(p);
}

}  // namespace

InputSetup::InputSetup() {
  for (int a = 0; a < kInputActionCount; ++a) m_bindings[std::size_t(a)] = DefaultBinding(InputAction(a));
  for (int s = 0; s < kInputSettingCount; ++s) m_settings[std::size_t(s)] = Range(InputSetting(s)).defaultValue;
}

std::string_view InputSetup::ActionName(InputAction a) { return kActionNames[std::size_t(a)]; }
std::string_view InputSetup::ActionLabel(InputAction a) { return kActionLabels[std::size_t(a)]; }

// Keys come first, then pad inputs, two slots each. Key::Unknown and an empty PadInput mark a free
// slot, and free slots stay last. No input is given to two actions here, a rule that BindKey and
// BindPad carry on.
ActionBinding InputSetup::DefaultBinding(InputAction a) {
  switch (a) {
    case InputAction::Accelerate: return {{Key::Up, Key::W}, {Plus(GamepadAxis::TriggerRight), Button(GamepadButton::A)}};
    case InputAction::Reverse: return {{Key::Down, Key::S}, {Plus(GamepadAxis::TriggerLeft), {}}};
    case InputAction::SteerLeft: return {{Key::Left, Key::A}, {Minus(GamepadAxis::LeftX), Button(GamepadButton::DpadLeft)}};
    case InputAction::SteerRight:
      return {{Key::Right, Key::D}, {Plus(GamepadAxis::LeftX), Button(GamepadButton::DpadRight)}};
    case InputAction::Brake: return {{Key::Space, Key::Unknown}, {Button(GamepadButton::B), {}}};
    case InputAction::Handbrake: return {{Key::LeftShift, Key::Unknown}, {Button(GamepadButton::X), {}}};
    case InputAction::CycleCamera: return {{Key::C, Key::Unknown}, {Button(GamepadButton::Y), {}}};
    case InputAction::LookBack: return {{Key::V, Key::Unknown}, {Button(GamepadButton::RightShoulder), {}}};
    case InputAction::Horn: return {{Key::H, Key::Unknown}, {Button(GamepadButton::LeftShoulder), {}}};
    case InputAction::Pause: return {{Key::Escape, Key::P}, {Button(GamepadButton::Start), {}}};
    case InputAction::Count: break;
  }
  return {};
}

// Minimum, maximum, step and default. The arithmetic leans on these limits: dead zones stay well
// under 100 percent, so the divisions by (1 - zone) never reach 0, and the sensitivity that
// TiltSteer divides by is at least 50.
SettingRange InputSetup::Range(InputSetting s) {
  switch (s) {
    case InputSetting::PadDeadZone: return {0, 40, 5, 15};        // percent of the stick's travel
    case InputSetting::PadCurve: return {10, 30, 5, 10};          // tenths: 1.0 linear .. 3.0
    case InputSetting::TiltDeadZone: return {0, 30, 5, 5};        // percent of the lock
    case InputSetting::TiltSensitivity: return {50, 200, 25, 100};  // percent
    case InputSetting::TiltSmoothing: return {0, 90, 10, 30};     // percent kept of the last frame's tilt
    case InputSetting::Count: break;
  }
  return {0, 0, 1, 0};
}

std::string_view InputSetup::KeyName(Key k) {
  if (k == Key::Unknown || k >= Key::Count) return {};
  return kKeyNames[std::size_t(k) - 1];
}

std::optional<Key> InputSetup::KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return Key(i + 1);
  return std::nullopt;
}

std::string InputSetup::PadInputName(PadInput p) {
  switch (p.kind) {
    case PadInput::Kind::None: return {};
    case PadInput::Kind::Button: return std::string(fs::GamepadButtonName(GamepadButton(p.index)));
    case PadInput::Kind::AxisPlus: return std::string(fs::GamepadAxisName(GamepadAxis(p.index))) + "+";
    case PadInput::Kind::AxisMinus: return std::string(fs::GamepadAxisName(GamepadAxis(p.index))) + "-";
  }
  return {};
}

// Buttons are tried first; otherwise the last character is the direction and the rest the axis
// name, which reverses PadInputName. At least two characters are needed for a name and a sign.
std::optional<PadInput> InputSetup::PadInputFromName(std::string_view name) {
  GamepadButton b{};
  if (fs::GamepadButtonFromName(name, b)) return Button(b);
  if (name.size() < 2) return std::nullopt;
  GamepadAxis a{};
  const char sign = name.back();
  if ((sign != '+' && sign != '-') || !fs::GamepadAxisFromName(name.substr(0, name.size() - 1), a)) return std::nullopt;
  return sign == '+' ? Plus(a) : Minus(a);
}

std::string InputSetup::KeysLabel(const ActionBinding& b) {
  std::string out;
  for (Key k : b.keys) {
    if (k == Key::Unknown) continue;
    if (!out.empty()) out += " / ";
    out += KeyName(k);
  }
  return out.empty() ? "-" : out;
}

std::string InputSetup::PadLabel(const ActionBinding& b) {
  std::string out;
  for (PadInput p : b.pad) {
    if (p.kind == PadInput::Kind::None) continue;
    if (!out.empty()) out += " / ";
    out += PadLabelOf(p);
  }
  return out.empty() ? "-" : out;
}

// An absent entry leaves what is in force. A list that is present but empty is a valid one and
// clears both slots, which is how an action that lost its only key to another stays unbound after
// a reload.
void InputSetup::Load(fs::PrefsStore& prefs) {
  for (int i = 0; i < kInputActionCount; ++i) {
    const auto a = InputAction(i);
    ActionBinding& b = m_bindings[std::size_t(i)];
    const std::string keysKey = StoredKey("InputKeys.", a), padKey = StoredKey("InputPad.", a);
    // Each list reads whole or not at all: a half-read list would leave
    // an action the player never chose.
    if (prefs.HasKey(keysKey)) {
      std::istringstream words(prefs.GetString(keysKey));
      ActionBinding read = b;
      read.keys = {Key::Unknown, Key::Unknown};
      std::string word;
      bool ok = true;
      for (std::size_t n = 0; ok && words >> word; ++n) {
        std::optional<Key> k = KeyFromName(word);
        // A name KeyFromName does not know, or a third word, spoils the whole list; the test on n
        // also keeps the write below inside the array.
        ok = k && n < read.keys.size();
        if (ok) read.keys[n] = *k;
      }
      if (ok) b.keys = read.keys;
    }
    if (prefs.HasKey(padKey)) {
      std::istringstream words(prefs.GetString(padKey));
      std::array<PadInput, 2> read{};
      std::string word;
      bool ok = true;
      for (std::size_t n = 0; ok && words >> word; ++n) {
        std::optional<PadInput> p = PadInputFromName(word);
        ok = p && n < read.size();
        if (ok) read[n] = *p;
      }
      if (ok) b.pad = read;
    }
  }
  for (int s = 0; s < kInputSettingCount; ++s) {
    const std::string_view key = kSettingKeys[std::size_t(s)];
    const SettingRange r = Range(InputSetting(s));
    if (!prefs.HasKey(key)) continue;
    const int v = prefs.GetInt(key, r.defaultValue);
    // Out of range applies nothing, as the game's other settings do.
    if (v >= r.min && v <= r.max) m_settings[std::size_t(s)] = v;
  }
  if (prefs.HasKey(kTiltLevelKey)) {
    const int v = prefs.GetInt(kTiltLevelKey);
    // HoldLevel stores at most 90 degrees either way, hence 9000; a stored 1250 reads back as 12.5
    // degrees.
    if (std::abs(v) <= 9000) m_tiltLevelDegrees = float(v) / 100.0f;
  }
}

// Names are joined by the space that Load splits on, so a stored name must not contain one:
// Accelerate's default keys are saved as "Up W".
void InputSetup::SaveBinding(fs::PrefsStore& prefs, InputAction a) const {
  const ActionBinding& b = Binding(a);
  std::string keys, pad;
  for (Key k : b.keys)
    if (k != Key::Unknown) keys += (keys.empty() ? "" : " ") + std::string(KeyName(k));
  for (PadInput p : b.pad)
    if (p.kind != PadInput::Kind::None) pad += (pad.empty() ? "" : " ") + PadInputName(p);
  prefs.SetString(StoredKey("InputKeys.", a), keys);
  prefs.SetString(StoredKey("InputPad.", a), pad);
}

// The defaults are stored explicitly, replacing earlier entries. A capture in progress is dropped,
// so a later press cannot overwrite a binding just restored.
void InputSetup::RestoreDefaults(fs::PrefsStore& prefs) {
  for (int i = 0; i < kInputActionCount; ++i) {
    m_bindings[std::size_t(i)] = DefaultBinding(InputAction(i));
    SaveBinding(prefs, InputAction(i));
  }
  for (int s = 0; s < kInputSettingCount; ++s) {
    m_settings[std::size_t(s)] = Range(InputSetting(s)).defaultValue;
    prefs.SetInt(kSettingKeys[std::size_t(s)], m_settings[std::size_t(s)]);
  }
  m_tiltLevelDegrees = 0;
  prefs.SetInt(kTiltLevelKey, 0);
  m_capture.reset();
}

// Takes the key away from any other action, then makes it the sole key of this one. With the
// defaults, binding Escape to Horn leaves Pause with P alone and drops H from Horn. An action that
// loses the key is saved as well.
void InputSetup::BindKey(fs::PrefsStore& prefs, InputAction a, Key key) {
  if (key == Key::Unknown || key >= Key::Count) return;
  for (int i = 0; i < kInputActionCount; ++i) {
    ActionBinding& other = m_bindings[std::size_t(i)];
    if (i == int(a) || std::find(other.keys.begin(), other.keys.end(), key) == other.keys.end()) continue;
    // One key, one action: the other keeps what else it had.
    for (Key& k : other.keys)
      if (k == key) k = Key::Unknown;
    // Closes the gap so that a remaining key moves to the first slot: {Unknown, P} becomes {P,
    // Unknown}.
    std::stable_partition(other.keys.begin(), other.keys.end(), [](Key k) { return k != Key::Unknown; });
    SaveBinding(prefs, InputAction(i));
  }
  m_bindings[std::size_t(a)].keys = {key, Key::Unknown};
  SaveBinding(prefs, a);
}

void InputSetup::BindPad(fs::PrefsStore& prefs, InputAction a, PadInput pad) {
  if (pad.kind == PadInput::Kind::None) return;
  for (int i = 0; i < kInputActionCount; ++i) {
    ActionBinding& other = m_bindings[std::size_t(i)];
    if (i == int(a) || std::find(other.pad.begin(), other.pad.end(), pad) == other.pad.end()) continue;
    for (PadInput& p : other.pad)
      if (p == pad) p = {};
    std::stable_partition(other.pad.begin(), other.pad.end(), [](PadInput p) { return p.kind != PadInput::Kind::None; });
    SaveBinding(prefs, InputAction(i));
  }
  m_bindings[std::size_t(a)].pad = {pad, PadInput{}};
  SaveBinding(prefs, a);
}

// Only the sign of direction counts, and the value stops at the limits: sensitivity 200 stepped up
// stays 200. A loaded value need not lie on a step, so a dead zone of 17 goes to 22.
void InputSetup::StepSetting(fs::PrefsStore& prefs, InputSetting s, int direction) {
  const SettingRange r = Range(s);
  int& v = m_settings[std::size_t(s)];
  v = std::clamp(v + (direction > 0 ? r.step : direction < 0 ? -r.step : 0), r.min, r.max);
  prefs.SetInt(kSettingKeys[std::size_t(s)], v);
}

float InputSetup::PadDeadZone() const { return float(Setting(InputSetting::PadDeadZone)) / 100.0f; }
float InputSetup::PadCurve() const { return float(Setting(InputSetting::PadCurve)) / 10.0f; }

float InputSetup::PadValue(PadInput p, const fs::GamepadState& pad) const {
  if (!pad.connected) return 0;
  switch (p.kind) {
    case PadInput::Kind::None: return 0;
    case PadInput::Kind::Button:
      return p.index < std::size_t(GamepadButton::Count) && pad.IsDown(GamepadButton(p.index)) ? 1.0f : 0.0f;
    case PadInput::Kind::AxisPlus:
    case PadInput::Kind::AxisMinus: {
      if (p.index >= std::size_t(GamepadAxis::Count)) return 0;
      float v = pad.Axis(GamepadAxis(p.index));
      if (!std::isfinite(v)) return 0;
      // Each half of the axis is its own input, so a push the other way clamps to 0.
      v = std::clamp(p.kind == PadInput::Kind::AxisPlus ? v : -v, 0.0f, 1.0f);
      const float zone = PadDeadZone();
      // With a zone of 0.15, a push of 0.575 becomes 0.425 / 0.85 = 0.5 below; a curve of 2.0 then
      // lowers it to 0.25, while a full push remains 1.
      if (v <= zone) return 0;
      // Past the dead zone the push starts again from 0, so small moves
      // still steer a little; the curve gives fine control near the middle.
      return std::pow((v - zone) / (1.0f - zone), PadCurve());
    }
  }
  return 0;
}

float InputSetup::KeyValue(Key k, const fs::InputState& in) const {
  return k != Key::Unknown && in.IsDown(k) ? 1.0f : 0.0f;
}

void InputSetup::Poll(const fs::InputState& in) {
  for (int i = 0; i < kInputActionCount; ++i) {
    const ActionBinding& b = m_bindings[std::size_t(i)];
    float v = 0;
    for (Key k : b.keys) v = std::max(v, KeyValue(k, in));
    for (PadInput p : b.pad) v = std::max(v, PadValue(p, in.gamepad));
    // Read before the new value replaces it. A value going from 0.4 to 0.6 is a press; from 0.6 to
    // 0.7 is not.
    const bool wasHeld = m_values[std::size_t(i)] >= 0.5f;
    m_values[std::size_t(i)] = v;
    // A key pressed and let go within one poll still counts.
    bool edge = !wasHeld && v >= 0.5f;
    // This also registers a second bound key pressed while the first is still held, when the value
    // itself does not move.
    for (Key k : b.keys) edge = edge || (k != Key::Unknown && in.WasPressed(k));
    for (PadInput p : b.pad)
      edge = edge || (p.kind == PadInput::Kind::Button && in.gamepad.connected &&
                      in.gamepad.WasPressed(GamepadButton(p.index)));
    m_pressed[std::size_t(i)] = edge;
  }
}

// Tells Feed when the controls have been let go. Axes count only beyond half travel, so a slightly
// drifting stick does not hold up a capture.
bool InputSetup::AnythingHeld(const fs::InputState& in) {
  if (in.keys.down.any()) return true;
  if (!in.gamepad.connected) return false;
  if (in.gamepad.buttons.down.any()) return true;
  for (float v : in.gamepad.axes)
    if (std::fabs(v) > 0.5f) return true;
  return false;
}

// Unarmed at first: a press still down from before the capture must not become the binding.
void InputSetup::BeginCapture(InputAction a, Device d) { m_capture = Capture{a, d, false}; }

// Returns true only in the call that makes a binding; a cancel and a wait both give false. The
// cancel test comes first, so Escape and the pad's Back button can never be captured.
bool InputSetup::Feed(fs::PrefsStore& prefs, const fs::InputState& in) {
  if (!m_capture) return false;
  if (in.WasPressed(Key::Escape) || (in.gamepad.connected && in.gamepad.WasPressed(GamepadButton::Back))) {
    m_capture.reset();
    return false;
  }
  if (!m_capture->armed) {
    m_capture->armed = !AnythingHeld(in);
    return false;
  }
  // Copied out because the resets below destroy the capture before the bind call uses the action.
  const InputAction a = m_capture->action;
  if (m_capture->device == Device::Keyboard) {
    for (std::size_t k = 1; k < std::size_t(Key::Count); ++k) {
      if (!in.keys.pressed[k]) continue;
      // F11 and F12 belong to the window (full screen, screenshots).
      if (Key(k) == Key::F11 || Key(k) == Key::F12) continue;
      m_capture.reset();
      BindKey(prefs, a, Key(k));
      return true;
    }
    return false;
  }
  if (!in.gamepad.connected) return false;
  for (std::size_t b = 0; b < std::size_t(GamepadButton::Count); ++b) {
    if (!in.gamepad.buttons.pressed[b]) continue;
    m_capture.reset();
    BindPad(prefs, a, Button(GamepadButton(b)));
    return true;
  }
  for (std::size_t x = 0; x < std::size_t(GamepadAxis::Count); ++x) {
    const float v = in.gamepad.axes[x];
    // A little above the 0.5 that AnythingHeld tolerates, so an axis resting at 0.5 lets the
    // capture arm without ending it. Written as a negation so that NaN is skipped too.
    if (!(std::fabs(v) > 0.6f)) continue;
    m_capture.reset();
    BindPad(prefs, a, v > 0 ? Plus(GamepadAxis(x)) : Minus(GamepadAxis(x)));
    return true;
  }
  return false;
}

// Makes the current roll the new straight-ahead. Without a reading nothing changes and false is
// returned. The clamp keeps the stored value within the 9000 that Load accepts, and clearing the
// smoothed value starts steering from the centre.
bool InputSetup::HoldLevel(fs::PrefsStore& prefs) {
  if (!m_tiltRoll) return false;
  m_tiltLevelDegrees = std::clamp(*m_tiltRoll, -90.0f, 90.0f);
  m_tiltSmoothed = 0;
  prefs.SetInt(kTiltLevelKey, int(std::lround(m_tiltLevelDegrees * 100.0f)));
  return true;
}

// Upright, gravity is all on y and the roll is 0; with x at -9.8 and y at 0 it is 90. Lying flat,
// the pull is nearly all on z, so x and y fall under the limit below and no roll is given.
std::optional<float> InputSetup::RollFromGravity(float x, float y, float z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::nullopt;
  // In free fall (or a reading of nothing) there is no "down" to tilt from.
  if (std::hypot(x, y) < 1.0f) return std::nullopt;
  // Tipped right, the right side drops and gravity's push shows on -x.
  return std::atan2(-x, y) * 180.0f / fs::kPi;
}

float InputSetup::TiltSteer(float realSeconds) {
  if (!m_tiltRoll) {
    m_tiltSmoothed = 0;
    return 0;
  }
  // Sensitivity 100 needs 30 degrees for full lock, 200 needs 15 and 50 needs 60.
  const float fullLockDegrees = 30.0f * 100.0f / float(Setting(InputSetting::TiltSensitivity));
  // The level and the reading are both within a half turn; the difference
  // is taken the short way round.
  float v = std::clamp(std::remainder(*m_tiltRoll - m_tiltLevelDegrees, 360.0f) / fullLockDegrees, -1.0f, 1.0f);
  const float zone = float(Setting(InputSetting::TiltDeadZone)) / 100.0f;
  // Rescaled as for the pad, keeping the sign. At sensitivity 100 with a 5 percent zone, 15
  // degrees off level gives 0.5, then 0.45 / 0.95, about 0.47.
  v = std::fabs(v) <= zone ? 0.0f : std::copysign((std::fabs(v) - zone) / (1.0f - zone), v);
  // Smoothing: the share of last frame's tilt kept, per 1/60 s.
  const float keep = float(Setting(InputSetting::TiltSmoothing)) / 100.0f;
  const float dt = std::isfinite(realSeconds) ? std::clamp(realSeconds, 0.0f, 0.5f) : 0.0f;
  // The power makes smoothing independent of frame rate: with keep at 0.3, one step of 1/60 s or
  // two of 1/120 s both leave 0.3 of the old gap. Zero is handled apart because pow(0, 0) is 1,
  // which would hold the steering still on a zero time step.
  const float follow = keep <= 0 ? 1.0f : 1.0f - std::pow(keep, dt * 60.0f);
  m_tiltSmoothed += (v - m_tiltSmoothed) * follow;
  return m_tiltSmoothed;
}

}  // namespace scenes
