/*
 * Feeds scripted input into SDL by two routes. Touches, keys, mouse moves and sensor readings are
 * built as SDL events and pushed onto the queue, while stick, trigger and button values are set on
 * a virtual joystick and turn into events when SDL next updates its joysticks. Window::PollEvents
 * then drains both alike. Rumble runs the other way: SDL calls OnRumble, which gathers the
 * requests in m_rumbles until TakeRumbles empties it. PadAxis, PadButton and PadSensor return
 * false until AttachPad has succeeded.
 */
#include "platform/render/synthetic_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/window.h"

namespace fs {

namespace {

// A touch device number of our own, far from what a driver hands out.
constexpr SDL_TouchID kTouchId = 0x46535431;

}  // namespace

SyntheticInput::~SyntheticInput() { DetachPad(); }

void SyntheticInput::Finger(FingerAction action, std::int64_t id, float x, float y) {
  SDL_Event event{};
  event.type = action == FingerAction::Down ? SDL_FINGERDOWN : action == FingerAction::Up ? SDL_FINGERUP : SDL_FINGERMOTION;
  event.tfinger.touchId = kTouchId;
  event.tfinger.fingerId = id;
  event.tfinger.x = x;
  event.tfinger.y = y;
  event.tfinger.pressure = action == FingerAction::Up ? 0.0f : 1.0f;
  event.tfinger.windowID = SDL_GetWindowID(m_window.NativeWindow());
  SDL_PushEvent(&event);
}

bool SyntheticInput::Key(std::string_view name, bool down) {
  // A string_view need not end in a null character, which SDL's C function relies on, so the name
  // is copied first.
  const SDL_Scancode code = SDL_GetScancodeFromName(std::string(name).c_str());
  if (code == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(m_window.NativeWindow());
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  // The symbol follows the current keyboard layout, while the scancode names the physical key.
  event.key.keysym.sym = SDL_GetKeyFromScancode(code);
  SDL_PushEvent(&event);
  return true;
}

void SyntheticInput::MouseMove(int xPx, int yPx) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = SDL_GetWindowID(m_window.NativeWindow());
  event.motion.x = xPx;
  event.motion.y = yPx;
  SDL_PushEvent(&event);
}

// Static so that it fits SDL's C callback; `self` is the userdata set in AttachPad. Returning 0
// tells SDL that the rumble was accepted.
int SyntheticInput::OnRumble(void* self, std::uint16_t low, std::uint16_t high) {
  static_cast<SyntheticInput*>(self)->m_rumbles.push_back({low, high});
  return 0;
}

bool SyntheticInput::AttachPad(std::string& error) {
  // Attaching twice keeps the first pad and counts as success.
  if (m_joystick) return true;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Farestage virtual pad";
  // SDL hands this pointer back to OnRumble, so the object must stay at its address while the pad
  // is attached.
  desc.userdata = this;
  desc.Rumble = &SyntheticInput::OnRumble;
  m_deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (m_deviceIndex < 0) {
    error = std::string("no virtual pad: ") + SDL_GetError();
    return false;
  }
  m_joystick = SDL_JoystickOpen(m_deviceIndex);
  if (!m_joystick) {
    error = std::string("the virtual pad does not open: ") + SDL_GetError();
    // DetachPad does nothing without an open joystick, so a pad that was attached but did not open
    // has to be removed here.
    SDL_JoystickDetachVirtual(m_deviceIndex);
    return false;
  }
  // A released trigger is the bottom of its raw range, not its middle.
  PadAxis(GamepadAxis::TriggerLeft, 0);
  PadAxis(GamepadAxis::TriggerRight, 0);
  return true;
}

void SyntheticInput::DetachPad() {
  if (!m_joystick) return;
  // The instance id must be read before the handle is closed; afterwards it is the only way to
  // find the device again.
  const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
  SDL_JoystickClose(m_joystick);
  m_joystick = nullptr;
  // Device indices shift as other joysticks come and go, so the pad is looked up by its instance
  // id instead of the index from AttachPad.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

// Out-of-range values are clamped, but NaN would pass through std::clamp, so non-finite values are
// refused first. A trigger at 0 gives raw -32768 and at 1 gives 32767; a stick at -1 gives -32767
// and at 0 gives 0.
bool SyntheticInput::PadAxis(GamepadAxis axis, float value) {
  if (!m_joystick || !std::isfinite(value)) return false;
  const bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
  // SDL reads a trigger's whole raw range as 0..1.
  const float raw = trigger ? -32768.0f + std::clamp(value, 0.0f, 1.0f) * 65535.0f
                            : std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  return SDL_JoystickSetVirtualAxis(m_joystick, int(axis), Sint16(std::lround(raw))) == 0;
}

bool SyntheticInput::PadButton(GamepadButton button, bool down) {
  if (!m_joystick) return false;
  return SDL_JoystickSetVirtualButton(m_joystick, int(button), down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool SyntheticInput::PadSensor(bool gyro, float x, float y, float z) {
  if (!m_joystick) return false;
  SDL_Event event{};
  event.type = SDL_CONTROLLERSENSORUPDATE;
  // The event carries the pad's instance id, the same id by which Window tells its controllers
  // apart.
  event.csensor.which = SDL_JoystickInstanceID(m_joystick);
  event.csensor.sensor = gyro ? SDL_SENSOR_GYRO : SDL_SENSOR_ACCEL;
  event.csensor.data[0] = x;
  event.csensor.data[1] = y;
  event.csensor.data[2] = z;
  SDL_PushEvent(&event);
  return true;
}

std::vector<SyntheticInput::Rumble> SyntheticInput::TakeRumbles() {
  std::vector<Rumble> out;
  // The swap leaves m_rumbles empty, so each request is handed out once.
  out.swap(m_rumbles);
  return out;
}

namespace {

// Indexed by the enum's value, so the entries must stand in the order of the enumerators. The
// assertions below compare only the counts.
constexpr const char* kButtonNames[] = {"a", "b", "x", "y", "back", "guide", "start", "leftstick",
                                        "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown",
                                        "dpleft", "dpright"};
constexpr const char* kAxisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
static_assert(std::size(kButtonNames) == std::size_t(GamepadButton::Count));
static_assert(std::size(kAxisNames) == std::size_t(GamepadAxis::Count));

}  // namespace

// The match is exact, including case; `out` keeps its old value when nothing matches.
bool GamepadButtonFromName(std::string_view name, GamepadButton& out) {
  for (std::size_t i = 0; i < std::size(kButtonNames); ++i)
    if (name == kButtonNames[i]) {
      out = GamepadButton(i);
      return true;
    }
  return false;
}

// A value outside the table, such as GamepadButton::Count, gives an empty name.
std::string_view GamepadButtonName(GamepadButton button) {
  return std::size_t(button) < std::size(kButtonNames) ? kButtonNames[std::size_t(button)] : "";
}

std::string_view GamepadAxisName(GamepadAxis axis) {
  return std::size_t(axis) < std::size(kAxisNames) ? kAxisNames[std::size_t(axis)] : "";
}

bool GamepadAxisFromName(std::string_view name, GamepadAxis& out) {
  for (std::size_t i = 0; i < std::size(kAxisNames); ++i)
    if (name == kAxisNames[i]) {
      out = GamepadAxis(i);
      return true;
    }
  return false;
}

}  // namespace fs
