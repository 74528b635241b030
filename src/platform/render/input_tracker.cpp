/*
 * Folds SDL events into one InputState that holds both lasting state and what happened during the
 * current poll. A poll starts with BeginPoll, which drops the last poll's edges and sums, and then
 * passes its events to Apply one by one. Apply sorts them by type: keys and buttons go through
 * ButtonSet, which works out the edges, and touches go through ApplyFinger. Controller events
 * count only when they carry the id last given to SetActiveGamepad.
 */
#include "platform/render/input_tracker.h"

#include <SDL.h>

#include <algorithm>

namespace fs {

// Axis and button numbers from SDL index our arrays without a lookup table, so the enums must keep
// SDL's numbering. Checking the last used entry catches one added or removed before it.
static_assert(static_cast<int>(GamepadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(static_cast<int>(GamepadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

// Scancodes name physical key positions, not the letters of the user's layout. The ranges rely on
// Key listing letters, digits and F keys in unbroken runs: SDL_SCANCODE_D is 3 past
// SDL_SCANCODE_A, which gives Key::D.
Key InputTracker::KeyFromScancode(int scancode) {
  auto offset = [](Key first, int delta) {
    return static_cast<Key>(static_cast<int>(first) + delta);
  };
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return offset(Key::A, scancode - SDL_SCANCODE_A);
  // SDL orders the digit row 1..9 then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return offset(Key::Num1, scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return offset(Key::F1, scancode - SDL_SCANCODE_F1);
  switch (scancode) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

// Call before the poll's first event, or that event's edges are lost. What is held stays: down
// bits, mouse position, window size, stick values and quitRequested.
void InputTracker::BeginPoll() {
  m_state.keys.ClearEdges();
  m_state.mouse.ClearEdges();
  m_state.gamepad.buttons.ClearEdges();
  m_state.mouseDeltaPx = {};
  m_state.wheel = {};
  m_state.text.clear();
  m_state.resized = false;
  // Lifted fingers were reported for one poll; the rest start it unedged.
  std::erase_if(m_state.fingers, [](const Finger& f) { return !f.down; });
  for (Finger& f : m_state.fingers) f.pressed = false;
}

// Null when the finger is not listed. The pointer holds only until the list next grows or shrinks.
Finger* InputTracker::FingerOf(std::int64_t id) {
  for (Finger& f : m_state.fingers)
    if (f.id == id) return &f;
  return nullptr;
}

// Moves and lifts of a finger that is not listed are ignored. Positions use the last known window
// size: x = 0.5 in a window 1280 wide gives 640.
void InputTracker::ApplyFinger(const SDL_TouchFingerEvent& e, std::uint32_t type) {
  // SDL gives finger positions as fractions of the window.
  const Vec2 pos{std::clamp(e.x, 0.0f, 1.0f) * float(m_state.widthPx),
                 std::clamp(e.y, 0.0f, 1.0f) * float(m_state.heightPx)};
  // Two touch devices may reuse finger numbers: keep them apart.
  const std::int64_t id = static_cast<std::int64_t>(e.fingerId) ^ (static_cast<std::int64_t>(e.touchId) << 32);
  // The device number is mixed in above the low 32 bits: finger 3 on device 1 becomes 4294967299,
  // on device 2 it becomes 8589934595.
  Finger* f = FingerOf(id);
  if (type == SDL_FINGERDOWN) {
    if (!f) {
      // Only a handful of fingers fit on a screen; a device that reports more
      // (or never lifts them) does not grow the list without end.
      if (m_state.fingers.size() >= kMaxFingers) return;
      f = &m_state.fingers.emplace_back();
      f->id = id;
    }
    f->pressed = true;
    f->down = true;
    f->positionPx = pos;
  } else if (f && type == SDL_FINGERMOTION) {
    f->positionPx = pos;
  } else if (f && type == SDL_FINGERUP) {
    f->positionPx = pos;
    // Only a finger that was down gives a release edge. The entry stays in the list until the next
    // BeginPoll, so readers can see the lift.
    if (f->down) f->released = true;
    f->down = false;
  }
}

// A negative id means no controller. Giving the current id again returns early and so keeps its
// held buttons and sticks.
void InputTracker::SetActiveGamepad(std::int32_t instanceId) {
  if (instanceId == m_gamepadId) return;
  m_gamepadId = instanceId;
  // A new or lost controller starts from rest, so no stale stick keeps steering.
  m_state.gamepad = GamepadState{};
  m_state.gamepad.connected = instanceId >= 0;
}

// Gives -1 for buttons MouseButton does not have, such as side buttons; Apply then records no
// press but still takes the position.
static int MouseIndex(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return static_cast<int>(MouseButton::Left);
    case SDL_BUTTON_MIDDLE: return static_cast<int>(MouseButton::Middle);
    case SDL_BUTTON_RIGHT: return static_cast<int>(MouseButton::Right);
    default: return -1;
  }
}

// Edges build up over the poll: a key that goes down and up between two BeginPoll calls ends with
// pressed and released both set and down clear.
void InputTracker::Apply(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      m_state.quitRequested = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key key = KeyFromScancode(event.key.keysym.scancode);
      // Keys without a name of their own are dropped here, so they never share the Unknown slot.
      if (key != Key::Unknown)
        m_state.keys.Set(static_cast<std::size_t>(key), event.type == SDL_KEYDOWN);
      break;
    }
    case SDL_TEXTINPUT:
      // Appended, because one poll may bring several text events.
      m_state.text += event.text.text;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      ApplyFinger(event.tfinger, event.type);
      break;
    case SDL_MOUSEMOTION: {
      // The mouse SDL makes up from a touch would press twice what the
      // finger already presses.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      m_state.mouseSeen = true;
      Vec2 pos{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
      // Movement adds up while the position is overwritten: steps of 3 and -1 in one poll give a
      // delta of 2 and the last event's position.
      m_state.mouseDeltaPx = m_state.mouseDeltaPx + Vec2{static_cast<float>(event.motion.xrel),
                                                          static_cast<float>(event.motion.yrel)};
      m_state.mousePositionPx = pos;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      m_state.mouseSeen = true;
      int index = MouseIndex(event.button.button);
      m_state.mousePositionPx = {static_cast<float>(event.button.x),
                                 static_cast<float>(event.button.y)};
      if (index >= 0)
        m_state.mouse.Set(static_cast<std::size_t>(index), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports both axes reversed; the sign turns them back, so y > 0 means the
      // same for every mouse.
      float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      m_state.wheel = m_state.wheel + Vec2{event.wheel.x * sign, event.wheel.y * sign};
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The flag lasts for one poll, but the size stays, and ApplyFinger scales later touches by
        // it.
        m_state.resized = true;
        m_state.widthPx = event.window.data1;
        m_state.heightPx = event.window.data2;
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        m_state.quitRequested = true;
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      // The axis number indexes the array directly, so it is checked first. Dividing by 32767
      // takes -32768 slightly past -1, hence the clamp; a trigger's 0..32767 becomes 0..1.
      if (event.caxis.which == m_gamepadId && event.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
        // int16 range is asymmetric (-32768..32767): clamp so full left is exactly -1.
        float v = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
        m_state.gamepad.axes[event.caxis.axis] = v;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Button numbers past DpadRight need no check here, as ButtonSet::Set ignores an index out
      // of range.
      if (event.cbutton.which == m_gamepadId)
        m_state.gamepad.buttons.Set(event.cbutton.button,
                                    event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERSENSORUPDATE:
      // Other sensors, such as a gyroscope, are skipped. The reading stays valid between polls
      // until SetActiveGamepad changes controller.
      if (event.csensor.which == m_gamepadId && event.csensor.sensor == SDL_SENSOR_ACCEL) {
        m_state.gamepad.accelerometer.valid = true;
        m_state.gamepad.accelerometer.gravity = {event.csensor.data[0], event.csensor.data[1], event.csensor.data[2]};
      }
      break;
    case SDL_SENSORUPDATE:
      // The window opens only accelerometers of the machine itself.
      m_state.deviceAccelerometer.valid = true;
      // Kept apart from the pad's reading, so changing controller does not clear it.
      m_state.deviceAccelerometer.gravity = {event.sensor.data[0], event.sensor.data[1], event.sensor.data[2]};
      break;
    default:
      break;
  }
}

}  // namespace fs
