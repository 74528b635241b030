#pragma once
// Turns SDL events into an InputState. Implements keyboard (by physical key
// position), mouse buttons/motion/wheel, touch fingers (several at once; the
// mouse SDL makes up from touches is dropped), text input, window resize and close,
// and game controller axes and buttons of one active controller. It does not
// open devices (the window does that on hot-plug) and knows no game actions.

#include <cstdint>

#include "platform/render/input_state.h"

union SDL_Event;
struct SDL_TouchFingerEvent;

namespace fs {

class InputTracker {
 public:
  // Clears the per-poll edges, deltas and text; call once before each batch.
  void BeginPoll();
  void Apply(const SDL_Event& event);

  // The controller whose events are reported; others are ignored. -1: none.
  void SetActiveGamepad(std::int32_t instanceId);
  [[nodiscard]] std::int32_t ActiveGamepad() const { return m_gamepadId; }

  [[nodiscard]] const InputState& State() const { return m_state; }
  InputState& MutableState() { return m_state; }

  static Key KeyFromScancode(int scancode);
  static constexpr std::size_t kMaxFingers = 10;

 private:
  Finger* FingerOf(std::int64_t id);
  void ApplyFinger(const SDL_TouchFingerEvent& e, std::uint32_t type);

  InputState m_state;
  std::int32_t m_gamepadId = -1;
};

}  // namespace fs
