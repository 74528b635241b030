#pragma once
// SyntheticInput: made-up input for scripted window runs (tests, demos),
// queued through SDL exactly as a device would deliver it, so the window's
// own event pump reads it. Implements touch fingers, keys by SDL's key
// names, mouse moves, and a virtual game controller through SDL's virtual
// joystick (hot-plugged and unplugged, sticks, triggers, buttons, rumble it
// is asked for) with motion-sensor readings queued as its sensor events.
// Does not: several pads, joysticks that are no game controller.
// Main thread; made after the window and ended before it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/input_state.h"

struct _SDL_Joystick;

namespace fs {

class Window;

enum class FingerAction { Down, Move, Up };

class SyntheticInput {
 public:
  explicit SyntheticInput(Window& window) : m_window(window) {}
  ~SyntheticInput();
  SyntheticInput(const SyntheticInput&) = delete;
  SyntheticInput& operator=(const SyntheticInput&) = delete;

  // At a place given as fractions (0..1) of the window.
  void Finger(FingerAction action, std::int64_t id, float x, float y);
  // `name` as SDL names keys ("Up", "W", "Space", "Return"); false when it names none.
  [[nodiscard]] bool Key(std::string_view name, bool down);
  void MouseMove(int xPx, int yPx);

  // Plugs in the virtual pad (at rest); false with `error` when SDL refuses.
  [[nodiscard]] bool AttachPad(std::string& error);
  void DetachPad();
  [[nodiscard]] bool PadAttached() const { return m_joystick != nullptr; }
  // Sticks -1..1, triggers 0..1; false without a pad.
  bool PadAxis(GamepadAxis axis, float value);
  bool PadButton(GamepadButton button, bool down);
  // An accelerometer reading (m/s^2, SDL's axes) or a gyroscope one (rad/s).
  bool PadSensor(bool gyro, float x, float y, float z);

  struct Rumble {
    std::uint16_t low = 0, high = 0;
  };
  // The rumbles the game asked of the virtual pad since the last call.
  [[nodiscard]] std::vector<Rumble> TakeRumbles();

 private:
  static int OnRumble(void* self, std::uint16_t low, std::uint16_t high);

  Window& m_window;
  _SDL_Joystick* m_joystick = nullptr;
  int m_deviceIndex = -1;
  std::vector<Rumble> m_rumbles;
};

// Names in input scripts: "a", "b", "dpup", "leftx", "righttrigger"... as
// SDL's controller mappings write them. false when unknown.
[[nodiscard]] bool GamepadButtonFromName(std::string_view name, GamepadButton& out);
[[nodiscard]] bool GamepadAxisFromName(std::string_view name, GamepadAxis& out);
[[nodiscard]] std::string_view GamepadButtonName(GamepadButton button);
[[nodiscard]] std::string_view GamepadAxisName(GamepadAxis axis);

}  // namespace fs
