#pragma once
// What the player did since the last poll, as plain data: keys, mouse, touch
// fingers, typed text, window changes and the first connected gamepad. Filled by the window
// (or by hand in tests); read by the game's input code. "Down" is the state
// now, "pressed" and "released" are edges seen during this poll only.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace fs {

enum class Key : std::uint16_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Space, Enter, Escape, Tab, Backspace,
  Up, Down, Left, Right,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Count
};

enum class MouseButton : std::uint8_t { Left, Middle, Right, Count };

// Same order as SDL's game controller axes.
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// Same order as SDL's game controller buttons (the common ones).
enum class GamepadButton : std::uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

// Down / pressed-this-poll / released-this-poll for a set of buttons.
template <std::size_t N>
struct ButtonSet {
  std::bitset<N> down, pressed, released;

  void Set(std::size_t index, bool isDown) {
    if (index >= N) return;
    // Key repeat reports "down" again while held: not a new press.
    if (isDown && !down[index]) pressed[index] = true;
    if (!isDown && down[index]) released[index] = true;
    down[index] = isDown;
  }
  void ClearEdges() {
    pressed.reset();
    released.reset();
  }
};

// A motion sensor's last accelerometer reading (m/s^2, SDL's axes: x right,
// y up, z towards the player); valid once one has come.
struct MotionReading {
  bool valid = false;
  Vec3 gravity;
};

struct GamepadState {
  bool connected = false;
  MotionReading accelerometer;  // the pad's own, when it has one
  // Sticks in -1..1 (y down positive, as SDL reports it); triggers in 0..1.
  std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> axes{};
  ButtonSet<static_cast<std::size_t>(GamepadButton::Count)> buttons;

  [[nodiscard]] float Axis(GamepadAxis a) const { return axes[static_cast<std::size_t>(a)]; }
  [[nodiscard]] bool IsDown(GamepadButton b) const { return buttons.down[static_cast<std::size_t>(b)]; }
  [[nodiscard]] bool WasPressed(GamepadButton b) const {
    return buttons.pressed[static_cast<std::size_t>(b)];
  }
};

// One finger on a touch screen. A finger lifted during a poll stays listed
// for that poll (down false, released true), so a tap shorter than a frame
// still presses and releases.
struct Finger {
  std::int64_t id = 0;  // unique while the finger is down
  Vec2 positionPx;      // window pixels, origin top-left
  bool down = false;
  bool pressed = false;   // touched down during this poll
  bool released = false;  // lifted during this poll
};

struct InputState {
  ButtonSet<static_cast<std::size_t>(Key::Count)> keys;
  ButtonSet<static_cast<std::size_t>(MouseButton::Count)> mouse;
  Vec2 mousePositionPx;  // window pixels, origin top-left
  Vec2 mouseDeltaPx;     // movement during this poll
  bool mouseSeen = false;  // the mouse has moved or clicked in the window (not a touch's stand-in)
  Vec2 wheel;            // scroll during this poll; y > 0 away from the player
  std::vector<Finger> fingers;  // every finger down, and those lifted this poll
  std::string text;      // UTF-8 typed during this poll
  bool quitRequested = false;
  bool resized = false;  // the drawable size changed during this poll
  int widthPx = 0, heightPx = 0;
  GamepadState gamepad;
  MotionReading deviceAccelerometer;  // the machine's own (handhelds, tablets)

  [[nodiscard]] bool IsDown(Key k) const { return keys.down[static_cast<std::size_t>(k)]; }
  [[nodiscard]] bool WasPressed(Key k) const { return keys.pressed[static_cast<std::size_t>(k)]; }
  [[nodiscard]] bool WasReleased(Key k) const { return keys.released[static_cast<std::size_t>(k)]; }
  [[nodiscard]] bool IsDown(MouseButton b) const { return mouse.down[static_cast<std::size_t>(b)]; }
  [[nodiscard]] bool WasPressed(MouseButton b) const {
    return mouse.pressed[static_cast<std::size_t>(b)];
  }
  [[nodiscard]] bool WasReleased(MouseButton b) const {
    return mouse.released[static_cast<std::size_t>(b)];
  }
};

}  // namespace fs
